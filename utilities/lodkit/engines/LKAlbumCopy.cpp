#include "engines/LKAlbumCopy.h"

#include "connection/CBrowser.h"

LKCopyCheck LKCompareCopy(const CTrackList& source, const CTrackList& there) {
    LKCopyCheck check;
    check.wanted = source.CountWithMedia();
    bool gap = false;   // a source track with media was passed over before a later one matched
    std::size_t j = 0;  // the next source track a destination track can stand for
    for (std::size_t i = 0; i < there.size(); ++i) {
        bool passed = false;  // a source track with media passed over to reach this one's name
        while (j < source.size() && source[j].GetName() != there[i].GetName()) {
            passed = passed || source[j].GetHasMedia();
            ++j;
        }
        if (j == source.size()) return check;  // not among the source's tracks, in that order
        gap = gap || passed;
        if (source[j].GetHasMedia()) {
            ++check.held;
        } else if (there[i].GetHasMedia()) {
            check.unsure.push_back(i);
        }
        ++j;
    }
    if (check.held == check.wanted) {
        check.kind = LKCopyKind::kSame;
    } else {
        check.kind = gap ? LKCopyKind::kSubset : LKCopyKind::kCutShort;
    }
    return check;
}

bool LKIsPlaceholder(const CTrack& track) {
    return track.GetHasMedia() && track.GetLength() > 0 &&
           CTrack::BytesPerSecond(track.GetType()) * static_cast<uint64_t>(track.GetLength()) ==
               CBrowser::kPlaceholderBytes;
}
