#include "engines/LKAlbumCopy.h"

#include "media/CFileMedia.h"

namespace {

// How a destination track stands to the source track of its name.
enum class Fit {
    kYes,    // it has the source track's details
    kMaybe,  // those that can be compared agree; a type or length is unknown on one side
    kNo,     // a detail differs
};

Fit FitOf(const CTrack& source, const CTrack& there) {
    if (!source.GetHasMedia())  // none, or the placeholder sent for it
        return !there.GetHasMedia() || LKIsPlaceholder(there) ? Fit::kYes : Fit::kNo;
    // A length the server does not give makes a track without media (CBrowser::GetAlbumTracks).
    if (there.GetLength() <= 0) return Fit::kMaybe;
    if (!there.GetHasMedia()) return Fit::kNo;
    const bool typeKnown = source.GetType() != 0 && there.GetType() != 0;
    const bool lengthKnown = source.GetLength() > 0;
    if ((typeKnown && source.GetType() != there.GetType()) ||
        (lengthKnown && source.GetLength() != there.GetLength()))
        return Fit::kNo;
    return LKDetailsKnown(source) && LKDetailsKnown(there) ? Fit::kYes : Fit::kMaybe;
}

}  // namespace

LKCopyCheck LKCompareCopy(const CTrackList& source, const CTrackList& there) {
    LKCopyCheck check;
    check.wanted = source.CountWithMedia();
    bool gap = false;     // a source track with media was passed over before a later one matched
    bool unsure = false;  // a detail could not be compared
    std::size_t j = 0;    // the next source track a destination track can stand for
    for (std::size_t i = 0; i < there.size(); ++i) {
        bool passed = false;  // a source track with media passed over to reach this one's name
        while (j < source.size() && source[j].GetName() != there[i].GetName()) {
            passed = passed || source[j].GetHasMedia();
            ++j;
        }
        if (j == source.size()) return check;  // not among the source's tracks, in that order
        const Fit fit = FitOf(source[j], there[i]);
        if (fit == Fit::kNo) return check;  // another track of that name
        unsure = unsure || fit == Fit::kMaybe;
        gap = gap || passed;
        if (source[j].GetHasMedia()) {
            ++check.held;
        } else if (there[i].GetHasMedia()) {
            check.placeholders.push_back(i);
        }
        ++j;
    }
    if (unsure) {
        check.kind = LKCopyKind::kUnsure;
    } else if (check.held == check.wanted) {
        check.kind = LKCopyKind::kSame;
    } else {
        check.kind = gap ? LKCopyKind::kSubset : LKCopyKind::kCutShort;
    }
    return check;
}

bool LKDetailsKnown(const CTrack& track) {
    return track.GetType() != 0 && track.GetLength() > 0;
}

bool LKIsPlaceholder(const CTrack& track) {
    return track.GetHasMedia() && track.GetLength() > 0 &&
           CTrack::BytesPerSecond(track.GetType()) * static_cast<uint64_t>(track.GetLength()) ==
               CFileMedia::kPlaceholderBytes;
}
