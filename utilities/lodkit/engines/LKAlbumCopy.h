// What a destination album's tracks say it is, beside the source album it matched: the same
// album (the source's tracks in order, those without media possibly left out, as a finished copy
// leaves them), the source's tracks cut short (what an interrupted copy leaves: the start of them),
// some of the source's tracks in order with others missing between them, or another album. Only
// names and media flags are compared; a destination track with media that stands where the
// source's track has none is noted, for its type and length to tell whether it is a placeholder an
// earlier transfer left. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <vector>

#include "media/CTrackList.h"

// In the order of how well a match is: a smaller kind is the better one.
enum class LKCopyKind {
    kSame,      // every source track with media is there, in order
    kCutShort,  // the start of the source's tracks with media, the rest missing
    kSubset,    // some of them in order, with tracks missing between them
    kOther,     // a track the source does not have, or out of order: another album
};

struct LKCopyCheck {
    LKCopyKind kind = LKCopyKind::kOther;
    std::size_t held = 0;             // destination tracks that stand for source tracks with media
    std::size_t wanted = 0;           // source tracks with media
    std::vector<std::size_t> unsure;  // destination tracks with media where the source's has none
};

// Compares there's tracks (names and media flags, as a server lists them) with source's (names and
// media flags, as a copy takes them). Each destination track stands for the first source track of
// its name after the one before it stood for.
LKCopyCheck LKCompareCopy(const CTrackList& source, const CTrackList& there);

// Whether a destination track's type and length (CBrowser::GetAlbumTracks) are those of the
// placeholder an upload sends for a track without media: 16000 bytes as its size estimate counts.
bool LKIsPlaceholder(const CTrack& track);
