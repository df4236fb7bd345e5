// Which destination album stands for which source album: one to one, the one whose tracks (with
// their details) are the source album's first, then each possible copy to the album it is the best
// copy of unless it could be the copy of several discs, other tracks only where the rule allows,
// and the possible copies left standing for none named; the tracks of an album read once, only
// where another album shares its key.
#include "engines/CLKAlbumMatcher.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "SimAlbums.h"

namespace {

using Kind = LKCopyKind;

// An album of ID id by "Artist", genre "Rock".
CAlbum Album(std::uint32_t id, const std::string& title, const std::string& cddbId, CTrackList tracks) {
    CAlbum album;
    album.SetID(id);
    album.SetTitle(title);
    album.SetCDDBID(cddbId);
    album.SetArtist("Artist");
    album.SetGenre("Rock");
    album.SetTracks(std::move(tracks));
    return album;
}

CTrack Track(const std::string& name, int length) {
    CTrack track;
    track.SetName(name);
    track.SetHasMedia(true);
    track.SetType(3);
    track.SetLength(length);
    return track;
}

// An album of ID id whose tracks, named by letters, all have media, of 10 s.
CAlbum Album(std::uint32_t id, const std::string& title, const std::string& cddbId,
             const std::string& tracks) {
    CTrackList list;
    for (char c : tracks) list.push_back(Track(std::string(1, c), 10));
    return Album(id, title, cddbId, list);
}

// An album of ID id of count tracks named as a disc ripped without a lookup ("Track 01", ...), each
// of length seconds.
CAlbum Disc(std::uint32_t id, const std::string& title, const std::string& cddbId, int count, int length) {
    CTrackList list;
    for (int i = 1; i <= count; ++i)
        list.push_back(Track(simfixture::genericTrackName(static_cast<size_t>(i)), length));
    return Album(id, title, cddbId, list);
}

// album as a server lists it when it does not give its tracks' lengths: tracks without media of
// length 0.
CAlbum Unknown(CAlbum album) {
    for (CTrack& track : album.GetTracks()) {
        track.SetLength(0);
        track.SetHasMedia(false);
    }
    return album;
}

// Serves the tracks of albums by ID, as a server would list them, counting the reads.
class Library {
  public:
    explicit Library(const CAlbumList& albums) {
        for (const CAlbum& album : albums) tracks_[album.GetID()] = album.GetTracks();
    }
    CLKAlbumMatcher::ReadTracks Reader() {
        return [this](CAlbum& album) {
            ++reads[album.GetID()];
            album.SetTracks(tracks_.at(album.GetID()));
        };
    }
    // The albums without their tracks, as an album list gives them.
    static CAlbumList Listed(CAlbumList albums) {
        for (CAlbum& album : albums) album.GetTracks().clear();
        return albums;
    }
    std::map<std::uint32_t, int> reads;

  private:
    std::map<std::uint32_t, CTrackList> tracks_;
};

struct Expected {
    std::uint32_t there;  // the destination album's ID; 0 for none
    Kind kind;
};

std::vector<Expected> Matched(CLKAlbumMatcher& matcher, const std::vector<CLKAlbumMatcher::Match>& matches) {
    std::vector<Expected> out;
    for (const auto& m : matches) {
        if (m.there == CLKAlbumMatcher::Match::kNone) {
            out.push_back({0, Kind::kOther});
        } else {
            out.push_back({matcher.There(m.there).GetID(), m.copy.kind});
        }
    }
    return out;
}

// A destination album left standing for none: its ID, and whether it could be a copy of several
// discs.
using Left = std::pair<std::uint32_t, bool>;

std::vector<Left> Unheld(const CLKAlbumMatcher& matcher) {
    std::vector<Left> out;
    for (const CLKAlbumMatcher::Unheld& u : matcher.UnheldCopies())
        out.emplace_back(matcher.There(u.there).GetID(), u.severalDiscs);
    return out;
}

bool operator==(const Expected& a, const Expected& b) {
    return a.there == b.there && (a.there == 0 || a.kind == b.kind);
}

void PrintTo(const Expected& e, std::ostream* os) {
    *os << "{" << e.there << ", " << static_cast<int>(e.kind) << "}";
}

TEST(CLKAlbumMatcherTest, EachDestinationAlbumStandsForOneSourceAlbumTheBestFirst) {
    const struct {
        const char* name;
        CLKAlbumMatcher::Rules rules;
        CAlbumList source, there;
        std::vector<Expected> expected;
        std::vector<Left> unheld;  // possible copies that stand for none
    } rows[] = {
        {"an album of another's CDDB id is held for what it is",
         {},
         {Album(1, "Alpha", "deadbeef", "ABC")},
         {Album(101, "Beta", "deadbeef", "XY")},
         {{101, Kind::kOther}},
         {}},
        {"by names, when the tracks need not agree",
         {true, false},
         {Album(1, "Alpha", "", "ABC")},
         {Album(101, "Alpha", "", "XY")},
         {{101, Kind::kOther}},
         {}},
        {"by names, when the tracks must agree",
         {true, true},
         {Album(1, "Alpha", "", "ABC"), Album(2, "Alpha", "", "XY")},
         {Album(101, "Alpha", "", "XY")},
         {{0, Kind::kOther}, {101, Kind::kSame}},
         {}},
        {"the album holding the same tracks goes to its own album, not to one it is the start of",
         {true, true},
         {Album(1, "Same", "", "ABC"), Album(2, "Same", "", "AB")},
         {Album(101, "Same", "", "AB")},
         {{0, Kind::kOther}, {101, Kind::kSame}},
         {}},
        {"two discs of one CDDB id: each to its own copy, whatever the order",
         {},
         {Album(1, "Disc 1", "cd", "ABC"), Album(2, "Disc 2", "cd", "DE")},
         {Album(101, "Disc 2", "cd", "DE"), Album(102, "Disc 1", "cd", "A")},
         {{102, Kind::kCutShort}, {101, Kind::kSame}},
         {}},
        {"no id and names not counted: never matched",
         {},
         {Album(1, "Plain", "", "A")},
         {Album(101, "Plain", "", "A")},
         {{0, Kind::kOther}},
         {}},
        {"an album of a CDDB id goes to its copy before one without id can take it by names",
         {true, false},
         {Album(1, "Same", "", "A"), Album(2, "Same", "cd", "A")},
         {Album(101, "Same", "cd", "A")},
         {{0, Kind::kOther}, {101, Kind::kSame}},
         {}},
        {"two source albums, one copy: the second goes",
         {},
         {Album(1, "One", "cd", "A"), Album(2, "Two", "cd", "A")},
         {Album(101, "One", "cd", "A")},
         {{101, Kind::kSame}, {0, Kind::kOther}},
         {}},
        // Discs ripped without a lookup share their track names: their details tell them apart.
        {"one CDDB id, another title and artist: never a copy, whatever its tracks",
         {},
         {Disc(1, "Disc One", "8a0b0c0d", 12, 200)},
         {Disc(101, "Disc Two", "8a0b0c0d", 7, 200)},
         {{101, Kind::kOther}},
         {}},
        {"one CDDB id and names, generic tracks of other lengths: another disc",
         {},
         {Disc(1, "Disc", "8a0b0c0d", 12, 200)},
         {Disc(101, "Disc", "8a0b0c0d", 7, 150)},
         {{101, Kind::kOther}},
         {}},
        {"by names, generic tracks of other lengths: another disc, not matched when tracks must agree",
         {true, true},
         {Disc(1, "Unknown Album", "", 12, 200)},
         {Disc(101, "Unknown Album", "", 9, 150)},
         {{0, Kind::kOther}},
         {}},
        {"one disc's partial copy goes to that disc, not to one whose names it holds",
         {true, false},
         {Disc(1, "Unknown Album", "", 10, 180), Disc(2, "Unknown Album", "", 12, 200)},
         {Disc(101, "Unknown Album", "", 10, 200)},
         {{0, Kind::kOther}, {101, Kind::kCutShort}},
         {}},
        {"three discs, a copy of one and an own disc, tracks must agree",
         {true, true},
         {Disc(1, "Unknown Album", "", 12, 200), Disc(2, "Unknown Album", "", 10, 180),
          Disc(3, "Unknown Album", "", 8, 160)},
         {Disc(101, "Unknown Album", "", 8, 160), Disc(102, "Unknown Album", "", 5, 150)},
         {{0, Kind::kOther}, {0, Kind::kOther}, {101, Kind::kSame}},
         {}},
        {"three discs, a copy of one and an own disc, by names alone",
         {true, false},
         {Disc(1, "Unknown Album", "", 12, 200), Disc(2, "Unknown Album", "", 10, 180),
          Disc(3, "Unknown Album", "", 8, 160)},
         {Disc(101, "Unknown Album", "", 8, 160), Disc(102, "Unknown Album", "", 5, 150)},
         {{102, Kind::kOther}, {0, Kind::kOther}, {101, Kind::kSame}},
         {}},
        {"a possible copy of two source albums: taken by neither",
         {true, false},
         {Disc(1, "Unknown Album", "", 5, 200), Disc(2, "Unknown Album", "", 6, 200)},
         {Disc(101, "Unknown Album", "", 3, 200)},
         {{0, Kind::kOther}, {0, Kind::kOther}},
         {{101, true}}},
        {"a possible copy of two source albums: taken by the one it holds exactly",
         {true, true},
         {Disc(1, "Unknown Album", "", 6, 200), Disc(2, "Unknown Album", "", 3, 200)},
         {Disc(101, "Unknown Album", "", 3, 200)},
         {{0, Kind::kOther}, {101, Kind::kSame}},
         {}},
        {"a copy of a source album held exactly elsewhere stands for no other",
         {true, false},
         {Disc(1, "Unknown Album", "", 6, 200), Disc(2, "Unknown Album", "", 4, 150)},
         {Disc(101, "Unknown Album", "", 6, 200), Disc(102, "Unknown Album", "", 3, 200)},
         {{101, Kind::kSame}, {0, Kind::kOther}},
         {{102, false}}},
        // A copy is of one disc. An album with no track at all holds nothing: a copy cut short of
        // any disc of its key, it goes to the first that is not held.
        {"no track at all, beside two discs, one held: the other's copy cut short",
         {true, false},
         {Disc(1, "Unknown Album", "", 5, 200), Disc(2, "Unknown Album", "", 6, 180)},
         {Disc(101, "Unknown Album", "", 5, 200), Disc(102, "Unknown Album", "", 0, 0)},
         {{101, Kind::kSame}, {102, Kind::kCutShort}},
         {}},
        {"no track at all, two discs, neither held: the first one's copy cut short",
         {true, true},
         {Disc(1, "Unknown Album", "", 5, 200), Disc(2, "Unknown Album", "", 6, 180)},
         {Disc(102, "Unknown Album", "", 0, 0)},
         {{102, Kind::kCutShort}, {0, Kind::kOther}},
         {}},
        {"no track at all, every disc of its key held: named",
         {true, false},
         {Disc(1, "Unknown Album", "", 5, 200)},
         {Disc(101, "Unknown Album", "", 5, 200), Disc(102, "Unknown Album", "", 0, 0)},
         {{101, Kind::kSame}},
         {{102, false}}},
        {"a disc held twice, one copy whole: a prefix is the other's copy cut short",
         {true, false},
         {Disc(1, "Unknown Album", "", 6, 200), Disc(2, "Unknown Album", "", 6, 200)},
         {Disc(101, "Unknown Album", "", 6, 200), Disc(102, "Unknown Album", "", 5, 200)},
         {{101, Kind::kSame}, {102, Kind::kCutShort}},
         {}},
        {"a disc held twice under one CDDB id, no copy whole: the prefix goes to the first",
         {},
         {Disc(1, "Disc", "8a0b0c0d", 6, 200), Disc(2, "Disc", "8a0b0c0d", 6, 200)},
         {Disc(102, "Disc", "8a0b0c0d", 5, 200)},
         {{102, Kind::kCutShort}, {0, Kind::kOther}},
         {}},
        {"details the server does not give, two discs: taken by neither, named",
         {true, false},
         {Disc(1, "Unknown Album", "", 5, 200), Disc(2, "Unknown Album", "", 6, 180)},
         {Unknown(Disc(101, "Unknown Album", "", 3, 200))},
         {{0, Kind::kOther}, {0, Kind::kOther}},
         {{101, true}}},
        {"details the server does not give, one disc held twice: unsure of it",
         {true, false},
         {Disc(1, "Unknown Album", "", 5, 200), Disc(2, "Unknown Album", "", 5, 200)},
         {Unknown(Disc(101, "Unknown Album", "", 3, 200))},
         {{101, Kind::kUnsure}, {0, Kind::kOther}},
         {}},
        {"two copies cut short of one disc: the one holding more goes, the other is named",
         {true, false},
         {Disc(1, "Unknown Album", "", 6, 200)},
         {Disc(101, "Unknown Album", "", 2, 200), Disc(102, "Unknown Album", "", 4, 200)},
         {{102, Kind::kCutShort}},
         {{101, false}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Library source(row.source), there(row.there);
        CLKAlbumMatcher matcher(Library::Listed(row.there), row.rules);
        CAlbumList albums = Library::Listed(row.source);
        EXPECT_EQ(Matched(matcher, matcher.MatchAll(albums, source.Reader(), there.Reader())), row.expected);
        EXPECT_EQ(Unheld(matcher), row.unheld);
        for (const auto& [id, n] : there.reads) EXPECT_EQ(n, 1) << id;
    }
}

// The tracks are read only for albums that share a key with an album of the other side, once
// each; the work per album stays the same however large the library.
TEST(CLKAlbumMatcherTest, TracksAreReadOnlyWhereAKeyIsShared) {
    CAlbumList source, there;
    for (std::uint32_t i = 1; i <= 500; ++i) {
        source.push_back(Album(i, "Unknown Album", i % 2 ? "cd" + std::to_string(i) : "", "AB"));
        if (i % 5 != 0)
            there.push_back(Album(1000 + i, "Unknown Album", i % 2 ? "cd" + std::to_string(i) : "", "AB"));
    }
    there.push_back(Album(5000, "Elsewhere", "zz", "Q"));
    Library sourceTracks(source), thereTracks(there);
    CLKAlbumMatcher matcher(Library::Listed(there), {true, true});
    CAlbumList albums = Library::Listed(source);
    const auto matches = matcher.MatchAll(albums, sourceTracks.Reader(), thereTracks.Reader());
    std::size_t matched = 0;
    for (const auto& m : matches) matched += m.there != CLKAlbumMatcher::Match::kNone;
    EXPECT_EQ(matched, 400u);  // every destination album but the other one stands for one
    EXPECT_EQ(thereTracks.reads.count(5000), 0u);
    EXPECT_EQ(thereTracks.reads.size(), 400u);
    for (const auto& [id, n] : thereTracks.reads) EXPECT_EQ(n, 1) << id;
    // Not read: the 50 source albums of a CDDB id no destination album has.
    EXPECT_EQ(sourceTracks.reads.size(), 450u);
}

// The source tracks read for the match are the matcher's: the list it was given stays as it was,
// and each album is judged by what was read for it, or, where nothing was read, by its own tracks.
TEST(CLKAlbumMatcherTest, TheSourceTracksReadStayTheMatchers) {
    const CAlbumList source = {Album(1, "Shared", "cd01", "AB"), Album(2, "Alone", "cd02", "XYZ")};
    const CAlbumList there = {Album(101, "Shared", "cd01", "A")};
    Library sourceTracks(source), thereTracks(there);
    const CAlbumList albums = Library::Listed(source);
    {
        SCOPED_TRACE("read");
        CLKAlbumMatcher matcher(Library::Listed(there), {true, false});
        const auto matches = matcher.MatchAll(albums, sourceTracks.Reader(), thereTracks.Reader());
        EXPECT_EQ(matches[0].copy.kind, Kind::kCutShort);
        EXPECT_EQ(matcher.SourceTracks(0).size(), 2u);  // read: it shares its key
        EXPECT_TRUE(matcher.SourceTracks(1).empty());   // its own: nothing shares its key
        for (const CAlbum& album : albums) EXPECT_TRUE(album.GetTracks().empty());
        EXPECT_EQ(sourceTracks.reads, (std::map<std::uint32_t, int>{{1, 1}}));
    }
    {
        SCOPED_TRACE("their own");
        CLKAlbumMatcher matcher(Library::Listed(there), {true, false});
        const auto matches = matcher.MatchAll(source, CLKAlbumMatcher::ReadTracks(), thereTracks.Reader());
        EXPECT_EQ(matches[0].copy.kind, Kind::kCutShort);
        EXPECT_EQ(&matcher.SourceTracks(0), &source[0].GetTracks());
    }
}

}  // namespace
