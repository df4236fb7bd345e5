// DriveContents: what a CD drive holds as its STATUS CD replies and CD TYPE updates report it: the
// disc's type and media id, its number of tracks, who uses the drive and the drive's state. Also the
// readings of the words those replies and updates carry. A plain value; the readers are stateless.
#pragma once

#include <cstdint>
#include <string>

#include "GWDest.h"
#include "RcEnums.h"

struct DriveContents {
    int type = CD_NONE;             // a CDMediaType
    uint32_t mediaId = 0;           // the disc's id in the track database, as the server writes it
    int numTracks = 0;              // tracks of an audio disc
    GWDest user{GWDest::Unset, 0};  // who uses the drive
    int driveState = CD_IDLE;       // a CDDriveState

    // "NONE" CD_NONE, "AUDIO" CD_AUDIO, anything else CD_OTHER.
    static int typeFromText(const std::string& text);
    // "TRACKDB" the server {2, 0}; "Z<n>" zone {1, n - 1}; anything else not set {3, 0}.
    static GWDest userFromText(const std::string& text);
    // "PLAYING", "STOPPED", "RECORDING"; anything else CD_IDLE.
    static int driveStateFromText(const std::string& text);

    // Reads one ID, USER or INFO parameter into its field; any other tag is left alone.
    void readParam(const std::string& tag, const std::string& value);
};
