// What a destination album's tracks say it is, beside the source album it matched. A copy this
// program left has, for each track it holds, the source track's name, length, format and media
// kind, in the source's order: all of them is the same album (those without media possibly left
// out, or still there as the placeholders an upload sends), a prefix of them is a copy cut short.
// Names alone prove nothing: discs ripped without a lookup are all "Track 01", "Track 02", ...
// Where a detail cannot be compared (a type or length a server reports as unknown), the album is
// only possibly a copy. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <vector>

#include "media/CTrackList.h"

// In the order of how well a match is: a smaller kind is the better one. Every kind but kOther is
// a possible copy.
enum class LKCopyKind {
    kSame,      // every source track with media is there, in order, with its details
    kCutShort,  // the start of the source's tracks with media, the rest missing
    kSubset,    // some of them in order, with tracks missing between them
    kUnsure,    // one of those by names and the details that can be compared; others cannot be
    kOther,     // a track the source does not have, out of order, or of other details: another album
};

struct LKCopyCheck {
    LKCopyKind kind = LKCopyKind::kOther;
    std::size_t held = 0;                   // destination tracks that stand for source tracks with media
    std::size_t wanted = 0;                 // source tracks with media
    std::vector<std::size_t> placeholders;  // destination placeholders of source tracks without media
};

// Compares there's tracks with source's, each with its name, media flag, type and length (as
// CBrowser::GetAlbumTracks reads a server's, or a catalogue holds them). Each destination track
// stands for the first source track of its name after the one before it stood for, and must then
// have that track's details: for a track with media its type and length, with media; for one
// without, no media, or the placeholder an upload sent for it.
LKCopyCheck LKCompareCopy(const CTrackList& source, const CTrackList& there);

// Whether track's type and length can be compared: a server reports a format it does not know as
// type 0, and a length it does not give as 0.
bool LKDetailsKnown(const CTrack& track);

// Whether a destination track's type and length (CBrowser::GetAlbumTracks) are those of the
// placeholder an upload sends for a track without media: 16000 bytes as its size estimate counts.
bool LKIsPlaceholder(const CTrack& track);
