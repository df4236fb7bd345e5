// The tracks of an album, in album order, held by value. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/CTrack.h"

class CTrackList : public std::vector<CTrack> {
  public:
    using std::vector<CTrack>::vector;

    // The sum of the tracks' size estimates (CTrack::EstimateSize).
    uint64_t GetTotalSize(bool rethrow);
    // The largest of the tracks' size estimates; 0 for no tracks.
    uint64_t GetLargestTrackSize(bool rethrow);
    // Deletes every track's media file, ignoring every failure.
    void DeleteMedia();
    // The number of tracks that have media.
    std::size_t CountWithMedia() const;
};
