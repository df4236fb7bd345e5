// What a destination album's tracks say it is beside its source album's, and which destination
// tracks are placeholders by their details.
#include "engines/LKAlbumCopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tracks from letters: an upper-case letter is a track of that name with media, a lower-case one
// the track of the upper-case name without media ("AbC": A and C with media, B without).
CTrackList Tracks(const std::string& letters) {
    CTrackList tracks;
    for (char c : letters) {
        CTrack track;
        track.SetName(std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c)))));
        track.SetHasMedia(std::isupper(static_cast<unsigned char>(c)) != 0);
        tracks.push_back(track);
    }
    return tracks;
}

TEST(LKAlbumCopyTest, TheTracksSayWhatADestinationAlbumIs) {
    const struct {
        const char* name;
        std::string source, there;
        LKCopyKind kind;
        std::size_t held;
        std::vector<std::size_t> unsure;
    } rows[] = {
        {"a finished copy: the tracks with media", "AbC", "AC", LKCopyKind::kSame, 2, {}},
        {"the source's server itself: every track", "AbC", "AbC", LKCopyKind::kSame, 2, {}},
        {"with media where the source has none: noted", "AbC", "ABC", LKCopyKind::kSame, 2, {1}},
        {"cut short", "ABCD", "AB", LKCopyKind::kCutShort, 2, {}},
        {"cut short after a placeholder", "AbC", "AB", LKCopyKind::kCutShort, 1, {1}},
        {"created, nothing sent", "AB", "", LKCopyKind::kCutShort, 0, {}},
        {"a source without media: nothing to hold", "ab", "", LKCopyKind::kSame, 0, {}},
        {"a track missing between others", "ABC", "AC", LKCopyKind::kSubset, 2, {}},
        {"a track the source does not have", "AB", "ABX", LKCopyKind::kOther, 2, {}},
        {"out of order", "ABC", "BA", LKCopyKind::kOther, 1, {}},
        {"other names altogether", "ABC", "XY", LKCopyKind::kOther, 0, {}},
        {"more than the source", "A", "AA", LKCopyKind::kOther, 1, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const LKCopyCheck check = LKCompareCopy(Tracks(row.source), Tracks(row.there));
        EXPECT_EQ(check.kind, row.kind);
        if (row.kind == LKCopyKind::kOther) continue;
        EXPECT_EQ(check.held, row.held);
        EXPECT_EQ(check.wanted, Tracks(row.source).CountWithMedia());
        EXPECT_EQ(check.unsure, row.unsure);
    }
}

TEST(LKAlbumCopyTest, APlaceholderIsToldByTypeAndLength) {
    const struct {
        const char* name;
        int type, length;
        bool media, placeholder;
    } rows[] = {
        {"Type 1, 1 s: 16000 bytes", 1, 1, true, true},  {"Type 1, 2 s", 1, 2, true, false},
        {"Type 2, 1 s: 20000 bytes", 2, 1, true, false}, {"no length", 1, 0, true, false},
        {"without media", 1, 1, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CTrack track;
        track.SetType(row.type);
        track.SetLength(row.length);
        track.SetHasMedia(row.media);
        EXPECT_EQ(LKIsPlaceholder(track), row.placeholder);
    }
}

}  // namespace
