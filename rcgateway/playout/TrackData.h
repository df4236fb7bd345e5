// TrackData: what a playout zone reports about its current track: the track, its place in the
// container being played, the container, and the track's album. A plain value, copied field by
// field; its text form is a debugging aid. External synchronisation required for non-const use.
#pragma once

#include <iosfwd>
#include <string>

#include "RcHMS.h"

struct TrackData {
    int TID = 0;  // the track's id
    std::string TType, TName, TArtist;
    RcHMS TLen;
    int TPNum = 0;      // number within the container being played
    int TOrigNum = 0;   // original number (ORIG)
    std::string PType;  // the container's type word
    int PID = 0;
    int PTotal = 0;
    RcHMS PLen;
    std::string PName, PArtist;
    int MID = 0;  // the track's album
    std::string MName, MArtist, MGenre;
    bool isArtistGenrePlaylist = false;  // the container is a temporary artist or genre playlist

    // Every number 0, every string empty, both lengths 0, the flag false.
    void reset() { *this = TrackData(); }
};

// "  TID <TID> TType <TType> ..." with the lengths as whole seconds and the flag as 1 or 0.
std::ostream& operator<<(std::ostream& os, const TrackData& t);
