// What a destination album's tracks say it is beside its source album's, by every detail a copy
// keeps (name, media kind, type, length), generic names included; and which destination tracks
// are placeholders by their details.
#include "engines/LKAlbumCopy.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "SimAlbums.h"

namespace {

constexpr int kType = 3;     // the tracks' type unless a row says otherwise
constexpr int kLength = 10;  // their length in seconds

CTrack Track(const std::string& name, bool media, int type = kType, int length = kLength) {
    CTrack track;
    track.SetName(name);
    track.SetHasMedia(media);
    track.SetType(type);
    track.SetLength(length);
    return track;
}

// The placeholder an upload sends for a track without media, as a server lists it.
CTrack Placeholder(const std::string& name) {
    return Track(name, true, 1, 1);
}

// Tracks from letters: an upper-case letter is a track of that name with media, a lower-case one
// the track of the upper-case name without media, a letter followed by '*' the placeholder of that
// name ("AbC": A and C with media, B without; "AB*": A, and B's placeholder).
CTrackList Tracks(const std::string& letters) {
    CTrackList tracks;
    for (char c : letters) {
        if (c == '*') {
            tracks.back() = Placeholder(tracks.back().GetName());
            continue;
        }
        const std::string name(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        tracks.push_back(Track(name, std::isupper(static_cast<unsigned char>(c)) != 0));
    }
    return tracks;
}

// count tracks with the names of a disc ripped without a lookup ("Track 01", "Track 02", ...),
// each with media, of kType and length seconds.
CTrackList Generic(int count, int length) {
    CTrackList tracks;
    for (int i = 1; i <= count; ++i)
        tracks.push_back(Track(simfixture::genericTrackName(static_cast<size_t>(i)), true, kType, length));
    return tracks;
}

// tracks with track i given type, length and media flag.
CTrackList Changed(CTrackList tracks, std::size_t i, int type, int length, bool media = true) {
    tracks[i].SetType(type);
    tracks[i].SetLength(length);
    tracks[i].SetHasMedia(media);
    return tracks;
}

TEST(LKAlbumCopyTest, TheTracksAndTheirDetailsSayWhatADestinationAlbumIs) {
    const struct {
        const char* name;
        CTrackList source, there;
        LKCopyKind kind;
        std::size_t held;
        std::vector<std::size_t> placeholders;
    } rows[] = {
        {"a finished copy: the tracks with media", Tracks("AbC"), Tracks("AC"), LKCopyKind::kSame, 2, {}},
        {"the source's server itself: every track", Tracks("AbC"), Tracks("AbC"), LKCopyKind::kSame, 2, {}},
        {"a placeholder left where the source has none: noted",
         Tracks("AbC"),
         Tracks("AB*C"),
         LKCopyKind::kSame,
         2,
         {1}},
        {"audio of its own where the source has none: another album",
         Tracks("AbC"),
         Tracks("ABC"),
         LKCopyKind::kOther,
         0,
         {}},
        {"cut short", Tracks("ABCD"), Tracks("AB"), LKCopyKind::kCutShort, 2, {}},
        {"cut short after a placeholder", Tracks("AbC"), Tracks("AB*"), LKCopyKind::kCutShort, 1, {1}},
        {"created, nothing sent", Tracks("AB"), Tracks(""), LKCopyKind::kCutShort, 0, {}},
        {"a source without media: nothing to hold", Tracks("ab"), Tracks(""), LKCopyKind::kSame, 0, {}},
        {"a track missing between others", Tracks("ABC"), Tracks("AC"), LKCopyKind::kSubset, 2, {}},
        {"a track the source does not have", Tracks("AB"), Tracks("ABX"), LKCopyKind::kOther, 0, {}},
        {"out of order", Tracks("ABC"), Tracks("BA"), LKCopyKind::kOther, 0, {}},
        {"other names altogether", Tracks("ABC"), Tracks("XY"), LKCopyKind::kOther, 0, {}},
        {"more than the source", Tracks("A"), Tracks("AA"), LKCopyKind::kOther, 0, {}},
        // Discs ripped without a lookup: their names say nothing, their details do.
        {"generic names, the source's lengths: cut short",
         Generic(12, 200),
         Generic(7, 200),
         LKCopyKind::kCutShort,
         7,
         {}},
        {"generic names, the source's lengths: the same",
         Generic(10, 200),
         Generic(10, 200),
         LKCopyKind::kSame,
         10,
         {}},
        {"generic names of other lengths: another disc",
         Generic(12, 200),
         Generic(7, 150),
         LKCopyKind::kOther,
         0,
         {}},
        {"generic names, as many, other lengths: another disc",
         Generic(10, 180),
         Generic(10, 200),
         LKCopyKind::kOther,
         0,
         {}},
        {"generic names, a longer disc's start: another disc",
         Generic(10, 180),
         Generic(12, 180),
         LKCopyKind::kOther,
         0,
         {}},
        {"generic names, one length other",
         Generic(5, 200),
         Changed(Generic(3, 200), 2, kType, 201),
         LKCopyKind::kOther,
         0,
         {}},
        {"generic names, one format other",
         Generic(5, 200),
         Changed(Generic(3, 200), 1, 4, 200),
         LKCopyKind::kOther,
         0,
         {}},
        {"generic names, one track without media there",
         Generic(5, 200),
         Changed(Generic(3, 200), 1, kType, 200, false),
         LKCopyKind::kOther,
         0,
         {}},
        // A detail the server reports otherwise cannot be compared: possibly a copy, never replaced.
        {"a format the server does not know",
         Generic(5, 200),
         Changed(Generic(3, 200), 1, 0, 200),
         LKCopyKind::kUnsure,
         3,
         {}},
        {"a length the server does not give",
         Generic(5, 200),
         Changed(Generic(3, 200), 1, kType, 0, false),
         LKCopyKind::kUnsure,
         3,
         {}},
        {"a length the source does not know",
         Changed(Generic(5, 200), 0, kType, 0),
         Generic(3, 200),
         LKCopyKind::kUnsure,
         3,
         {}},
        {"no length given for any track: possibly the copy of a disc of any lengths",
         Generic(6, 180),
         Changed(Changed(Changed(Generic(3, 200), 0, 0, 0, false), 1, 0, 0, false), 2, 0, 0, false),
         LKCopyKind::kUnsure,
         3,
         {}},
        {"unknown, but a length other: another disc",
         Generic(5, 200),
         Changed(Changed(Generic(3, 200), 1, 0, 200), 2, kType, 150),
         LKCopyKind::kOther,
         0,
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const LKCopyCheck check = LKCompareCopy(row.source, row.there);
        EXPECT_EQ(check.kind, row.kind);
        if (row.kind == LKCopyKind::kOther) continue;
        EXPECT_EQ(check.held, row.held);
        EXPECT_EQ(check.wanted, row.source.CountWithMedia());
        EXPECT_EQ(check.placeholders, row.placeholders);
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
