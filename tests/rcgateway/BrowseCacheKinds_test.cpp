// The list kinds of the server-side cursor: albums, playlists (hiding the temporary ones), presets,
// artists and genres, and an artist's or genre's albums: their jumps by number, synchronisation,
// deletes, plays and listings, over the in-memory transport.
#include <gtest/gtest.h>

#include "BrowseCacheAlbums.h"
#include "BrowseCacheArtGen.h"
#include "BrowseCacheArtMedia.h"
#include "BrowseCacheGenMedia.h"
#include "BrowseCachePL.h"
#include "BrowseCachePresets.h"
#include "CacheFixture.h"

namespace {

// The recorder's lines in order; tests compare whole vectors, so an extra or missing callback
// fails the check.
typedef std::vector<std::string> Lines;

// A four-byte name prefix, built with its length given: the playlist cursor searches for names
// starting with it to hide those entries, and play() names its temporary playlist with it.
const std::string kTemp("\xFF\xFF\xFF\xFF", 4);

class BrowseCacheKindsTest : public CacheFixture {
  protected:
    // The lists are seeded before any test calls start(), so every cursor made later synchronises
    // against them. The preset base sits one below 0x15000000 because the jump test expects the id
    // 0x15000005 it asks for to land on P6.
    void SetUp() override {
        server_.setList("MEDIA", albums(6));
        server_.setList("PLAYLIST", named({"Evening", "Morning", "Party"}, 0x5000000));
        server_.setList("PRESET", named({"P1", "P2", "P3", "P4", "P5", "P6", "P7"}, 0x15000000 - 1));
        server_.setList("ARTIST", named({"Artist 0", "Artist 1", "Artist 2"}, 0));
        server_.setList("GENRE", named({"Genre", "Jazz"}, 0));
    }
    // Synchronises c and takes the recorder's lines.
    template <typename Cache>
    Cache* ready(Cache* c) {
        // On a cursor not yet synchronised, getCount is expected to return a positive value and to
        // start the exchange that settle() completes.
        int n = 0;
        EXPECT_GT(c->getCount(n), 0);
        settle();
        EXPECT_EQ(c->getState(), BCI_Ready);
        // The synchronisation's own lines are dropped, so each test's cb_.take() sees only what
        // its later calls produce.
        cb_.take();
        return c;
    }
};

// Each row's jumpNum(5) must ask for the list's base id plus 5: 0x6000000 + 5 = 100663301 for
// albums, 0x5000000 + 5 = 83886085 for playlists, 0x15000000 + 5 = 352321541 for presets. Only
// three playlists are seeded, so that jump finds nothing.
TEST_F(BrowseCacheKindsTest, AJumpByNumberLooksForTheIdAboveTheListsBase) {
    start();
    struct Row {
        const char* name;
        std::function<BrowseCacheImpl*()> make;
        const char* find;     // the id looked for by jumpNum(5)
        const char* landsOn;  // the entry found, if any
    } rows[] = {
        {"albums", [this] { return bg()->createAlbums(); }, "<ID>100663301", "Album 5"},
        {"playlists", [this] { return bg()->createPlaylists(); }, "<ID>83886085", nullptr},
        {"presets", [this] { return bg()->createPresets(); }, "<ID>352321541", "P6"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CacheRef<BrowseCacheImpl> c(ready(row.make()));
        const int id = c->jumpNum(5);
        // Checked before settle(): jumpNum sends its request at once, while the reply arrives only
        // when the transport is settled.
        EXPECT_NE(lastSent().find(row.find), std::string::npos) << lastSent();
        settle();
        if (row.landsOn) {
            EXPECT_EQ(cb_.take().front(), iter(id, "JUMPNUM", "OK"));
            EXPECT_EQ(current(*c), row.landsOn);
        } else {  // the server has no such playlist: the cursor stays where it was
            EXPECT_EQ(cb_.take().front(), iter(id, "JUMPNUM", "NotFound"));
            EXPECT_EQ(current(*c), "Evening");
        }
    }
    // A separate preset cursor checks the entry's number as well as its name after the same jump.
    CacheRef<BrowseCachePresets> presets(ready(bg()->createPresets()));
    presets->jumpNum(5);
    settle();
    BrowseItem item;
    ASSERT_EQ(presets->getCurrent(item), 0);
    EXPECT_EQ(item.num, 6u);  // preset ids start at the base: the sixth preset
}

TEST_F(BrowseCacheKindsTest, ThePlaylistListHidesTemporaryPlaylists) {
    start();
    CacheRef<BrowseCachePL> plain(ready(bg()->createPlaylists()));
    EXPECT_EQ(count(*plain), 3);

    // The reseeded list adds two prefixed entries; a cursor created after the reseed must still
    // count three and end on Party, while one built with false counts all five.
    server_.setList("PLAYLIST",
                    named({"Evening", "Morning", "Party", kTemp + "Temp 1", kTemp + "Temp 2"}, 0x5000000));
    CacheRef<BrowseCachePL> hidden(bg()->createPlaylists());
    // Clearing the log makes sentFrom(0) start with this cursor's requests; its second is the find
    // by the prefix that locates the entries to hide.
    transport_.clearSent();
    ready(hidden.get());
    EXPECT_EQ(sentFrom(0)[1], "SEARCH server <CACHE><FIND><MARKER>PLAYLIST#2<START>" + kTemp);
    EXPECT_EQ(count(*hidden), 3);
    hidden->setLast();
    settle();
    EXPECT_EQ(current(*hidden), "Party");

    // As in the fakes' constructors, the test's own reference is counted by hand before CacheRef
    // takes it over and later drops it.
    auto* shown = new BrowseCachePL(gw_.get(), false);
    ++shown->refct;
    CacheRef<BrowseCachePL> all(shown);
    EXPECT_EQ(count(*ready(shown)), 5);
}

// One list kind for the delete test: how to create its cursor, the id deleted and the exact
// request expected.
struct DeleteRow {
    const char* name;
    std::function<BrowseCacheImpl*(BrowseGateway*)> make;
    uint32_t id;
    const char* request;
};

TEST_F(BrowseCacheKindsTest, DeletesReportTheServersVerdict) {
    start();
    const DeleteRow rows[] = {
        {"album", [](BrowseGateway* g) { return g->createAlbums(); }, 0x6000002,
         "DELETE server <MEDIA><ID>100663298<TRACK>"},
        {"playlist", [](BrowseGateway* g) { return g->createPlaylists(); }, 0x5000001,
         "DELETE server <PLAYLIST><ID>83886081"},
        {"preset", [](BrowseGateway* g) { return g->createPresets(); }, 0x15000003,
         "PRESET server <ID>352321539<CLEAR>"},
    };
    for (const DeleteRow& row : rows) {
        SCOPED_TRACE(row.name);
        CacheRef<BrowseCacheImpl> c(ready(row.make(bg())));
        // r starts non-zero: before any delete, delete_result returns 2 and resets r to a plain
        // OK, which shows the call wrote to it.
        GWCmdResult r(2, 9, "x");
        EXPECT_EQ(c->delete_result(r), 2);
        EXPECT_EQ(r.toString(), "<OK>");
        // hold() keeps the reply back, so the pending answer, 0, can be observed.
        hold();
        const int id = c->deleteItem(row.id);
        EXPECT_EQ(lastSent(), row.request);
        EXPECT_EQ(c->delete_result(r), 0);
        EXPECT_EQ(c->getState(), BCI_Ready);  // a delete does not busy the cursor
        // The failure is keyed by the request's first six characters, "DELETE" or "PRESET" here,
        // and the message's leading 0A comes back as error number 10.
        server_.failNext(std::string(row.request).substr(0, 6), "0A not allowed");
        answer(transport_.numSent() - 1);
        settle();
        // The callback reports the delete as completed, status OK, with the server's error in its
        // result text; delete_result then returns 1.
        EXPECT_EQ(cb_.take(), (Lines{iter(id, "DELETE", "OK", "<ERROR> 10 0A not allowed")}));
        EXPECT_EQ(c->delete_result(r), 1);
        EXPECT_EQ(r.num, 10);
        transport_.setResponder(server_.responder());
    }
}

TEST_F(BrowseCacheKindsTest, AnOvertakenDeleteIsIgnoredAndAFastReplyIsKept) {
    start();
    CacheRef<BrowseCacheAlbums> c(ready(bg()->createAlbums()));
    hold();
    c->deleteItem(0x6000001);
    const int second = c->deleteItem(0x6000002);
    // Replies are delivered oldest first; only the second delete is reported, so a reply to a
    // delete overtaken by a later one is dropped.
    answer(transport_.numSent() - 2);
    answer(transport_.numSent() - 1);
    settle();
    EXPECT_EQ(cb_.take(), (Lines{iter(second, "DELETE", "OK")}));

    transport_.setResponder(server_.responder());
    // With inline replies the transport answers during the send itself; both the result and the
    // callback must survive that.
    transport_.setInlineReplies(true);
    const int fast = c->deleteItem(0x6000003);
    GWCmdResult r;
    EXPECT_EQ(c->delete_result(r), 1);  // the reply came before deleteItem returned
    EXPECT_EQ(cb_.take(), (Lines{iter(fast, "DELETE", "OK")}));
}

TEST_F(BrowseCacheKindsTest, ListsWithoutIdsCannotDelete) {
    start();
    CacheRef<BrowseCacheArtGen> artists(ready(bg()->createArtists()));
    CacheRef<BrowseCacheArtGen> genres(ready(bg()->createGenres()));
    CacheRef<BrowseCacheArtMedia> albums(ready(bg()->createArtistMedia("Artist 1")));
    // None of these lists deletes by id: each call returns -1 without sending, and a cursor that
    // never deleted reports 2.
    const size_t sent = transport_.numSent();
    EXPECT_EQ(artists->deleteItem(1), -1);
    EXPECT_EQ(genres->deleteItem(1), -1);
    EXPECT_EQ(albums->deleteItem(0x6000001), -1);
    EXPECT_EQ(transport_.numSent(), sent);
    GWCmdResult r;
    EXPECT_EQ(artists->delete_result(r), 2);
}

TEST_F(BrowseCacheKindsTest, ArtistsJumpByPositionAndSynchroniseByName) {
    start();
    CacheRef<BrowseCacheArtGen> c(ready(bg()->createArtists()));
    EXPECT_EQ(c->getListType(), LT_ARTIST);
    EXPECT_EQ(current(*c), "Artist 0");
    const int id = c->jumpNum(2);
    // Position 2, counted from 0, becomes the 1-based FROM 3 of a one-entry listing.
    EXPECT_NE(lastSent().find("<FROM>3<FOR>1"), std::string::npos) << lastSent();
    settle();
    EXPECT_EQ(cb_.take().front(), iter(id, "JUMPNUM", "OK"));
    EXPECT_EQ(current(*c), "Artist 2");
    for (uint32_t n : {3u, 0x80000000u}) {  // at or past the end, however large
        SCOPED_TRACE(n);
        // Neither position sends anything: each fails at once with an Error line then a current
        // line, and the cursor stays ready.
        const size_t sent = transport_.numSent();
        const int past = c->jumpNum(n);
        EXPECT_EQ(cb_.take(),
                  (Lines{iter(past, "JUMPNUM", "Error"), "current " + std::to_string(c->getCacheId())}));
        EXPECT_EQ(transport_.numSent(), sent);
        EXPECT_EQ(c->getState(), BCI_Ready);
    }
    // Invalidated, it re-finds its entry by exact name, and a jump past the end still ends ready.
    c->Invalidate();
    const size_t before = transport_.numSent();
    const int late = c->jumpNum(3);
    settle();
    // The re-find is the second request after invalidation; the callbacks then run updated, list,
    // the jump's Error and a final list.
    EXPECT_EQ(sentFrom(before)[1], "SEARCH server <CACHE><FIND><MARKER>ARTIST#2<NAME>Artist 2<FOR>");
    EXPECT_EQ(cb_.take(),
              (Lines{"updated " + std::to_string(c->getCacheId()), "list " + std::to_string(c->getCacheId()),
                     iter(late, "JUMPNUM", "Error"), "list " + std::to_string(c->getCacheId())}));
    EXPECT_EQ(c->getState(), BCI_Ready);
    EXPECT_EQ(current(*c), "Artist 2");
}

TEST_F(BrowseCacheKindsTest, PlayingAnArtistCommitsItsTracksAsTheZonesTemporaryPlaylist) {
    server_.setTracks(0x6000001, {{0x100, "a", true}, {0x101, "b", true}});
    server_.setTracks(0x6000004, {{0x400, "c", true}});
    start();
    CacheRef<BrowseCacheArtGen> c(ready(bg()->createArtists()));
    c->fwd();  // Artist 1: albums 1 and 4
    settle();
    cb_.take();
    const size_t before = transport_.numSent();
    const int id = c->play(zone(), true);
    settle();
    const Lines sent = sentFrom(before);
    // Three requests: a counting search that saves the artist's tracks, a commit of them as the
    // prefixed temporary playlist, and a select that plays it.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "SEARCH server <COUNT><TRACKDB><CAT>ARTIST<LIKE>Artist 1<SAVE>");
    EXPECT_EQ(sent[1], "SEARCH server <COMMIT><TAG>1<SPLIST><NAME>" + kTemp + "Temp 1<DELETE><REPLACE>");
    // The temporary playlist is the server's last playlist; it must hold 2 + 1 tracks from albums
    // 1 and 4.
    const CacheRow temp = server_.list("PLAYLIST").back();
    EXPECT_EQ(sent[2], "SELECT Z1 <ID>" + std::to_string(temp.id) + "<PLAY>");
    EXPECT_EQ(server_.tracks(temp.id).size(), 3u);
    EXPECT_EQ(cb_.take(), (Lines{iter(id, "PLAY", "OK")}));

    // When the counting search fails, play stops: no select goes out, and 05 comes back as number
    // 5 in the callback and in getLastResult.
    server_.failNext("SEARCH COUNT", "05 busy");
    const int failed = c->play(zone(), true);
    settle();
    EXPECT_EQ(cb_.take(), (Lines{iter(failed, "PLAY", "Error", "<ERROR> 5 05 busy")}));
    EXPECT_EQ(lastSent().find("SELECT"), std::string::npos);
    GWCmdResult r;
    EXPECT_EQ(c->getLastResult(r), 1);
    EXPECT_EQ(r.num, 5);
}

// Artist A has rows 1 and 2, B rows 3 to 5, C row 6; within B, name order differs from id order.
std::vector<CacheRow> byArtist() {
    // Each artist's albums in name order.
    return {{"First", 0x6000011, "A", "Rock"}, {"Second", 0x6000012, "A", "Rock"},
            {"Fifth", 0x6000013, "B", "Jazz"}, {"Fourth", 0x6000014, "B", "Rock"},
            {"Third", 0x6000015, "B", "Jazz"}, {"Sixth", 0x6000016, "C", "Pop"}};
}

TEST_F(BrowseCacheKindsTest, AnArtistsAlbumsStayWithinItsRange) {
    server_.setList("ARTISTMEDIA", byArtist());
    start();
    CacheRef<BrowseCacheArtMedia> c(bg()->createArtistMedia("B"));
    ready(c.get());
    // B's albums start at the third row, so after finding B the cursor lists from 3 with FIXED and
    // counts 3.
    EXPECT_EQ(sentFrom(0), (Lines{"SEARCH server <CACHE><OPEN>ARTISTMEDIA",
                                  "SEARCH server <CACHE><FIND><MARKER>ARTISTMEDIA#1<NAME>B<FOR>",
                                  "SEARCH server <CACHE><LIST><MARKER>ARTISTMEDIA#1<FROM>3<FOR>1<FIXED>"}));
    EXPECT_EQ(count(*c), 3);
    BrowseItem item;
    ASSERT_EQ(c->getCurrent(item), 0);
    EXPECT_EQ(item.recordtype, LT_MEDIA);  // a 01.04 server lists them as plain albums
    EXPECT_EQ(item.name, "Fifth");
    c->setLast();
    settle();
    EXPECT_EQ(current(*c), "Third");
    c->fwd();  // no further than the artist's last album
    settle();
    EXPECT_EQ(current(*c), "Third");
    c->jumpName("fo");
    // The name jump is bounded by the artist: the request carries B along with the start text.
    EXPECT_NE(lastSent().find("<NAME>B<START>fo<NEXT>"), std::string::npos) << lastSent();
    settle();
    EXPECT_EQ(current(*c), "Fourth");
    // A jump by number means nothing here: it completes at once as a failure.
    cb_.take();
    const int id = c->jumpNum(1);
    EXPECT_EQ(cb_.take().front(), iter(id, "JUMPNUM", "Error"));
    EXPECT_EQ(c->getState(), BCI_Ready);
}

TEST_F(BrowseCacheKindsTest, AnOldServerListsAGenresAlbumsInTheirOwnForm) {
    std::vector<CacheRow> rows = byArtist();
    // Sorted stably by genre, the Rock rows keep the order First, Second, Fourth, so the cursor
    // counts 3 and starts on First.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CacheRow& a, const CacheRow& b) { return a.genre < b.genre; });
    server_.setList("GENREMEDIA", rows);
    start("01.03");
    CacheRef<BrowseCacheGenMedia> c(ready(bg()->createGenreMedia("Rock")));
    // A 01.03 server gets no FIXED, and items come back as genre albums with genre and artist
    // filled.
    EXPECT_EQ(lastSent().find("FIXED"), std::string::npos) << lastSent();
    EXPECT_EQ(count(*c), 3);
    BrowseItem item;
    ASSERT_EQ(c->getCurrent(item), 0);
    EXPECT_EQ(item.recordtype, LT_GENREMEDIA);
    EXPECT_EQ(item.name, "First");
    EXPECT_EQ(item.genre, "Rock");
    EXPECT_EQ(item.artist, "A");
    // Invalidated on the second album, it re-finds that album by id within the genre.
    c->fwd();
    settle();
    c->Invalidate();
    const size_t before = transport_.numSent();
    int n;
    c->getCount(n);
    settle();
    // The third request re-finds by 0x6000012 = 100663314, Second's id.
    EXPECT_EQ(sentFrom(before)[2], "SEARCH server <CACHE><FIND><MARKER>GENREMEDIA#2<ID>100663314");
    EXPECT_EQ(current(*c), "Second");
}

}  // namespace
