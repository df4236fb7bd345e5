/*
 * Checks the media records: display names cut to twenty characters, size estimates from a track's
 * type and length or from its file, totals and maxima over albums and lists, the equality and
 * order used to verify a backup, that growing or erasing a list moves its records, and that
 * deleting media skips failures. Track and Album build records holding just the fields these
 * checks read. Every album from Album shares artist, genre, subgenre and CDDB ID, so only its
 * title and tracks tell two apart.
 */
#include "media/CAlbum.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "media/CAlbumList.h"
#include "media/CFileMediaException.h"
#include "media/CPlaylist.h"
#include "program/LKMessageBases.h"

namespace {

CTrack Track(const std::string& name, int type, int length) {
    CTrack track;
    track.SetName(name);
    track.SetType(type);
    track.SetLength(length);
    return track;
}

CAlbum Album(const std::string& title, std::vector<CTrack> tracks) {
    CAlbum album;
    album.SetTitle(title);
    album.SetArtist("Artist");
    album.SetGenre("Rock");
    album.SetSubGenre("Sub");
    album.SetCDDBID("8a0b4c0d");
    for (CTrack& t : tracks) album.GetTracks().push_back(t);
    return album;
}

// Twenty characters stay whole. At twenty-one the name keeps its first seventeen and gains "...",
// for albums, tracks and playlists alike.
TEST(CAlbumTest, DisplayNamesKeepTwentyCharacters) {
    CAlbum album;
    album.SetTitle("12345678901234567890");
    EXPECT_EQ(album.GetDisplayName(), "12345678901234567890");
    album.SetTitle("123456789012345678901");
    EXPECT_EQ(album.GetDisplayName(), "12345678901234567...");
    CTrack track = Track("A rather long track name", 1, 1);
    EXPECT_EQ(track.GetDisplayName(), "A rather long tra...");
    CPlaylist list;
    list.SetName("short");
    EXPECT_EQ(list.GetDisplayName(), "short");
}

// Each type has a byte rate per unit of length, shown by the rows at length 10: type 4 gives
// 176400 per unit, types 0 and 9 fall back to that same rate, type 1 gives 16000 and type 7 gives
// 23000. The estimate is a 64-bit product, so 13000 × 176400 = 2293200000 and 30000 × 176400 =
// 5292000000 come out whole. A negative length gives 0.
TEST(CAlbumTest, SizeEstimatesFromLengthAndType) {
    struct Row {
        int type;
        int length;
        uint64_t expected;
    };
    const Row rows[] = {
        {4, 10, 1764000},
        {7, 10, 230000},
        {0, 10, 1764000},
        {1, 10, 160000},
        {2, 10, 200000},
        {3, 10, 240000},
        {5, 10, 400000},
        {6, 10, 400000},
        {9, 10, 1764000},
        {4, 13000, 2293200000ull},  // beyond 32 bits signed
        {4, 30000, 5292000000ull},  // beyond 32 bits unsigned
        {1, -5, 0},
    };
    for (const Row& row : rows) {
        // The trace packs type and length into one number: type 4 with length 13000 shows as
        // 413000.
        SCOPED_TRACE(row.type * 100000 + row.length);
        CTrack track = Track("t", row.type, row.length);
        EXPECT_EQ(track.EstimateSize(false), row.expected);
    }
}

// With true, a file of at least one byte gives its own size, and an empty file gives the estimate,
// 10 × 176400. A missing file throws. With false the file is not consulted, and EstimateSizeOrZero
// turns the throw into 0.
TEST(CAlbumTest, SizeEstimatesUseTheFileWhenItHasBytes) {
    InitMessageBases();
    TempFolder dir;
    CTrack track = Track("t", 4, 10);
    track.SetMediaFileName(dir / "t.wav");
    TempFolder::Write(dir / "t.wav", "");
    EXPECT_EQ(track.EstimateSize(true), 1764000u);  // an empty file counts as no file
    TempFolder::Write(dir / "t.wav", "12345");
    EXPECT_EQ(track.EstimateSize(true), 5u);
    std::filesystem::remove(dir / "t.wav");
    EXPECT_EQ(track.EstimateSize(false), 1764000u);
    EXPECT_THROW(track.EstimateSize(true), CFileMediaException);
    EXPECT_EQ(track.EstimateSizeOrZero(), 0u);
}

// Worked: album A is type 1 with lengths 10 and 30, so 160000 + 480000 = 640000, and its largest
// track is 480000. B is 1 × 176400. C has no tracks and gives 0. The largest album is A, and the
// list total is 816400; an empty list's largest album is 0.
TEST(CAlbumTest, ListTotalsAndLargest) {
    CAlbumList albums;
    EXPECT_EQ(albums.GetLargestAlbumSize(false), 0u);
    albums.push_back(Album("A", {Track("1", 1, 10), Track("2", 1, 30)}));
    albums.push_back(Album("B", {Track("1", 4, 1)}));
    albums.push_back(Album("C", {}));
    EXPECT_EQ(albums[0].GetTotalSize(false), 640000u);
    EXPECT_EQ(albums[0].GetLargestTrackSize(false), 480000u);
    EXPECT_EQ(albums[2].GetLargestTrackSize(false), 0u);
    EXPECT_EQ(albums.GetLargestAlbumSize(false), 640000u);
    EXPECT_EQ(albums.GetTotalSize(false), 640000u + 176400u);
}

// Equality ignores subgenre, both IDs, and each track's length and type, so b still equals a. Each
// row changes one field that does count, with the title compared case-sensitively. Order goes by
// ID: 2 < 3.
TEST(CAlbumTest, ComparisonForVerify) {
    CAlbum a = Album("Title", {Track("One", 1, 10), Track("Two", 1, 20)});
    CAlbum b = a;
    b.SetSubGenre("Other");
    b.SetID(77);
    b.SetArtistID(5);
    b.GetTracks()[0].SetLength(99);
    b.GetTracks()[1].SetType(4);
    EXPECT_TRUE(a == b);
    struct Row {
        const char* name;
        void (*change)(CAlbum&);
    };
    const Row rows[] = {
        {"genre", [](CAlbum& x) { x.SetGenre("Pop"); }},
        {"cddb id", [](CAlbum& x) { x.SetCDDBID(""); }},
        {"artist", [](CAlbum& x) { x.SetArtist("artist"); }},
        {"title case", [](CAlbum& x) { x.SetTitle("title"); }},
        {"track name", [](CAlbum& x) { x.GetTracks()[1].SetName("Three"); }},
        {"track order", [](CAlbum& x) { std::swap(x.GetTracks()[0], x.GetTracks()[1]); }},
        {"track count", [](CAlbum& x) { x.GetTracks().pop_back(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CAlbum c = a;
        row.change(c);
        EXPECT_FALSE(a == c);
    }
    b.SetID(3);
    a.SetID(2);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
}

// Where a record keeps its texts and lists: the storage a move hands on and a copy makes anew.
std::vector<const void*> StorageOf(const CTrack& t) {
    // Each pointer is the start of a heap buffer the record owns; equal pointers after an
    // operation mean the buffer was handed on, not copied.
    return {t.GetName().data(), t.GetMedia().GetFileName().data()};
}
std::vector<const void*> StorageOf(const CAlbum& a) {
    return {a.GetTitle().data(), a.GetArtist().data(), a.GetTracks().data()};
}
std::vector<const void*> StorageOf(const CPlaylist& p) {
    return {p.GetName().data(), p.GetTrackIds().data()};
}

// A list that is full grows by one and then loses its first record: every record that was there
// keeps its storage, so it was moved, not copied.
template <typename List>
void ExpectMovedNotCopied(List list) {
    // A full list is needed so that the push below must reallocate and carry every record to new
    // storage.
    ASSERT_EQ(list.size(), list.capacity());
    std::vector<std::vector<const void*>> before;
    for (const auto& record : list) before.push_back(StorageOf(record));
    // The new record is copied out first, because pushing list.front() itself would pass a
    // reference into the very storage the push frees.
    auto extra = list.front();
    list.push_back(std::move(extra));
    // Proves the push reallocated, so the checks below really see records carried across.
    ASSERT_GT(list.capacity(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(StorageOf(list[i]), before[i]) << "grown, " << i;
    // Erasing the first record shifts each later one down by move assignment, so slot i now holds
    // what slot i + 1 held.
    list.erase(list.begin());
    for (size_t i = 0; i + 1 < before.size(); ++i)
        EXPECT_EQ(StorageOf(list[i]), before[i + 1]) << "erased, " << i;
}

// Growing and erasing a list of albums, tracks or playlists moves the records (a search for the
// albums a destination lacks erases from long lists); a copy is still a whole copy of its own.
TEST(CAlbumTest, ListsMoveTheirRecordsInsteadOfCopyingThem) {
    // Sixty-four characters put each string's bytes on the heap, so data() shows whether a buffer
    // travelled with its record. A short string stored inside the object would change address on
    // any move.
    const std::string text(64, 'x');  // longer than a string holds without storage of its own
    CTrackList tracks;
    CAlbumList albums;
    CPlaylistList playlists;
    // Reserving three and pushing three leaves each list full, which ExpectMovedNotCopied asserts.
    tracks.reserve(3);
    albums.reserve(3);
    playlists.reserve(3);
    for (int n = 0; n < 3; ++n) {
        tracks.push_back(Track(text + std::to_string(n), 1, n));
        tracks.back().SetMediaFileName(text + "file" + std::to_string(n));
        albums.push_back(Album(text + std::to_string(n), {Track(text, 1, 1), Track(text, 1, 2)}));
        albums.back().SetArtist(text + "artist");
        playlists.emplace_back();
        playlists.back().SetName(text + std::to_string(n));
        playlists.back().GetTrackIds() = {1, 2, 3};
    }
    {
        SCOPED_TRACE("tracks");
        // The list is passed by value, so each check works on its own copy and albums stays whole
        // for the copy checks below.
        ExpectMovedNotCopied(tracks);
    }
    {
        SCOPED_TRACE("albums");
        ExpectMovedNotCopied(albums);
    }
    {
        SCOPED_TRACE("playlists");
        ExpectMovedNotCopied(playlists);
    }

    // A copy equals its source but owns a fresh buffer for each text and list.
    CAlbum copy = albums[1];
    EXPECT_TRUE(copy == albums[1]);
    EXPECT_EQ(copy.GetTracks()[1].GetLength(), 2);
    for (size_t i = 0; i < StorageOf(copy).size(); ++i)
        EXPECT_NE(StorageOf(copy)[i], StorageOf(albums[1])[i]);
    CAlbum moved = std::move(copy);
    EXPECT_TRUE(moved == albums[1]);
    copy = albums[2];  // a moved-from album takes a new value
    EXPECT_TRUE(copy == albums[2]);
}

// Track a has no file name and b's file does not exist. Neither stops c's file from being removed,
// and nothing throws.
TEST(CAlbumTest, DeleteMediaIgnoresFailures) {
    TempFolder dir;
    CTrackList tracks{Track("a", 1, 1), Track("b", 1, 1), Track("c", 1, 1)};
    tracks[1].SetMediaFileName(dir / "b.mp3");
    tracks[2].SetMediaFileName(dir / "c.mp3");
    TempFolder::Write(dir / "c.mp3", "c");
    tracks.DeleteMedia();  // a has no name, b no file
    EXPECT_FALSE(std::filesystem::exists(dir / "c.mp3"));
}

}  // namespace
