/*
 * Sums, finds the largest of, counts and deletes over an album's tracks, each pass using CTrack's
 * own size estimate or media.
 */
#include "media/CTrackList.h"

#include <algorithm>

uint64_t CTrackList::GetTotalSize(bool rethrow) {
    uint64_t total = 0;
    for (CTrack& track : *this) total += track.EstimateSize(rethrow);
    return total;
}

uint64_t CTrackList::GetLargestTrackSize(bool rethrow) {
    uint64_t largest = 0;
    for (CTrack& track : *this) largest = std::max(largest, track.EstimateSize(rethrow));
    return largest;
}

void CTrackList::DeleteMedia() {
    for (CTrack& track : *this) {
        // A failure to delete one file is swallowed, so every later track's file is still tried.
        try {
            track.GetMedia().Delete();
        } catch (...) {
        }
    }
}

std::size_t CTrackList::CountWithMedia() const {
    return static_cast<std::size_t>(
        std::count_if(begin(), end(), [](const CTrack& track) { return track.GetHasMedia(); }));
}
