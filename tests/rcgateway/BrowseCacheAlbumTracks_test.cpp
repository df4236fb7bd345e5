// The client-side track list of an album: its local cursor, hidden tracks, play, range copies,
// loads, deletes, album details and the track-database updates it follows, over the in-memory
// transport.
#include "BrowseCacheAlbumTracks.h"

#include <gtest/gtest.h>

#include "CacheFixture.h"

namespace {

// A sequence of callback lines or sent request texts, compared as a whole so order and count both
// matter.
typedef std::vector<std::string> Lines;

// 0x6000001 is 100663297 in decimal, the number the expected request texts carry for this album.
constexpr uint32_t kAlbum = 0x6000001;

// Every test starts with list "MEDIA" holding two albums: "Gold" (kAlbum) with five tracks, and
// 0x6000002 with one.
class AlbumTracksTest : public CacheFixture {
  protected:
    void SetUp() override {
        server_.setList("MEDIA", {{"Gold", kAlbum, "Abba", "Pop"}, {"Other", 0x6000002, "X", "Y"}});
        server_.setTracks(kAlbum, tracks(5));
        server_.setTracks(0x6000002, tracks(1));
    }
    // Builds tracks numbered 1 to n with IDs 0x1000000 + k and names "T1" to "Tn". The flag is
    // false only for the track numbered silent, so silent = 0 marks none; tracks(3, 2) gives T2
    // the false flag, and the tests show such a track hidden.
    static std::vector<TestTrack> tracks(int n, int silent = 0) {
        std::vector<TestTrack> out;
        for (int k = 1; k <= n; ++k) out.push_back({0x1000000u + k, "T" + std::to_string(k), k != silent});
        return out;
    }
    // The album's list, loaded, its lines taken.
    CacheRef<BrowseCacheAlbumTracks> loaded(bool showAll = false) {
        // The album is created with every detail given, then loaded. resynch must return a
        // positive request id, and the state must be BCI_Ready after settle(). The callbacks and
        // sent requests are then cleared so each test sees only what it caused.
        CacheRef<BrowseCacheAlbumTracks> l(
            bg()->createAlbumTracks(kAlbum, showAll, "Gold", "Abba", "Pop", true));
        EXPECT_GT(l->resynch(), 0);
        settle();
        EXPECT_EQ(l->getState(), BCI_Ready);
        cb_.take();
        transport_.clearSent();
        return l;
    }
    // Builds a track-database update: TRACKDB and INFO, then a MEDIA/ID pair and a TRACK/ID pair,
    // each left out when its value is zero. trackdb("DELETE", kAlbum, 0) therefore carries no
    // TRACK pair, and the table reads that as the whole album.
    void trackdb(const std::string& info, uint32_t media, uint32_t track) {
        std::vector<TestParam> p{{"TRACKDB", ""}, {"INFO", info}};
        if (media) p.insert(p.end(), {{"MEDIA", ""}, {"ID", std::to_string(media)}});
        if (track) p.insert(p.end(), {{"TRACK", ""}, {"ID", std::to_string(track)}});
        update(p);
        settle();
    }
};

// Wrapping happens only from an end. Forward by 10 from index 2 stops at 4 even with wrap on,
// while forward by 3 from index 4 goes to 0. With wrap off, moves clamp at 0 and 4.
TEST_F(AlbumTracksTest, MovesStayOnTheClientAndWrapOnlyPastTheEnds) {
    struct Row {
        const char* name;
        bool wrap;
        int from, op, n, expect;
    } rows[] = {
        {"forward from the last, wrapping", true, 4, BCI_FWD, 1, 0},
        {"forward by three from the last, wrapping", true, 4, BCI_FWD, 3, 0},
        {"backward from the first, wrapping", true, 0, BCI_BWD, 1, 4},
        {"forward by ten from the middle, wrapping", true, 2, BCI_FWD, 10, 4},
        {"forward from the last, clamped", false, 4, BCI_FWD, 1, 4},
        {"backward from the first, clamped", false, 0, BCI_BWD, 1, 0},
        {"backward by two", false, 3, BCI_BWD, 2, 1},
        {"to the last", false, 1, BCI_SETLAST, 1, 4},
    };
    start();
    CacheRef<BrowseCacheAlbumTracks> l = loaded();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        l->setWrap(row.wrap);
        // jumpNum takes a track number (1 to 5), while index() is zero-based, hence from + 1.
        ASSERT_EQ(l->jumpNum(static_cast<uint32_t>(row.from + 1)), 0);
        ASSERT_EQ(index(*l), row.from);
        cb_.take();
        EXPECT_EQ(l->cursor(row.op, row.n), 0);
        EXPECT_EQ(index(*l), row.expect);
        // Each move fires exactly one "current" line for this list.
        EXPECT_EQ(cb_.take(), (Lines{tag("current", *l)}));
    }
    // Letter and name jumps return -1 on a track list.
    EXPECT_EQ(l->cursor(BCI_NEXTLETTER, 1), -1);
    EXPECT_EQ(l->jumpChar('a'), -1);
    EXPECT_EQ(l->jumpName("T1"), -1);
    EXPECT_EQ(transport_.numSent(), 0u);  // nothing of this asked the server
}

// On an empty list a cursor move still returns 0, stays at index 0 and fires "current". Jumping,
// reading the current item and playing fail, and isFirst and isLast both give false.
TEST_F(AlbumTracksTest, AnEmptyListMovesButHasNothingToShow) {
    server_.setTracks(kAlbum, {});
    start();
    CacheRef<BrowseCacheAlbumTracks> l = loaded();
    EXPECT_EQ(l->cursor(BCI_FWD, 1), 0);
    EXPECT_EQ(index(*l), 0);
    EXPECT_EQ(cb_.take(), (Lines{tag("current", *l)}));
    BrowseItem item;
    EXPECT_EQ(l->jumpNum(1), -1);
    EXPECT_EQ(l->getCurrent(item), -1);
    EXPECT_EQ(l->play(zone(), true), -1);
    int n = -1;
    EXPECT_EQ(l->getCount(n), 0);
    EXPECT_EQ(n, 0);
    bool first = true, last = true;
    l->isFirst(first);
    l->isLast(last);
    EXPECT_FALSE(first);
    EXPECT_FALSE(last);
}

// With track 2 silent, two of three tracks are visible; the total still counts three.
TEST_F(AlbumTracksTest, TracksWithoutAudioAreHiddenUnlessAllAreShown) {
    server_.setTracks(kAlbum, tracks(3, 2));
    start();
    CacheRef<BrowseCacheAlbumTracks> l = loaded();
    int n = 0, total = 0;
    l->getCount(n);
    l->getTotalCount(total);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(total, 3);
    // Track 2 is hidden, so jumpNum(2) lands on the next visible track, numbered 3.
    ASSERT_EQ(l->jumpNum(2), 0);  // the first track numbered 2 or more is the third
    BrowseItem item;
    ASSERT_EQ(l->getCurrent(item), 0);
    EXPECT_EQ(item.name, "T3");
    EXPECT_EQ(item.num, 3u);  // the server's number, not the position
    // showAll = true keeps the silent track, so all three are counted.
    CacheRef<BrowseCacheAlbumTracks> all = loaded(true);
    all->getCount(n);
    EXPECT_EQ(n, 3);
}

// getLastResult gives 2 before any command, 0 while the play is outstanding, and 1 once its reply
// has arrived.
TEST_F(AlbumTracksTest, PlaySwitchesRandomOffThenSelectsTheTrack) {
    start();
    CacheRef<BrowseCacheAlbumTracks> l = loaded();
    GWCmdResult r;
    EXPECT_EQ(l->getLastResult(r), 2);
    l->jumpNum(3);
    cb_.take();
    const int id = l->play(zone(), true);
    ASSERT_GT(id, 0);
    // Play sends two requests: random off for the zone, then SELECT by the track's number (3), not
    // its ID.
    EXPECT_EQ(sentFrom(0),
              (Lines{"PLAY Z1 <FLAG><RANDOM>OFF", "SELECT Z1 <MEDIA><ID>100663297<TRACK><NUM>3<PLAY>"}));
    EXPECT_EQ(l->getLastResult(r), 0);
    settle();
    EXPECT_EQ(cb_.take(), (Lines{"iter " + std::to_string(id) + " PLAY OK <OK>"}));
    EXPECT_EQ(l->getLastResult(r), 1);
}

// copyRange(2, 10) runs from position 2 to the last (4) and gives three items with idx 3, 4 and 5,
// so idx is one-based. The earlier default item in out is gone, so out is replaced, not appended
// to.
TEST_F(AlbumTracksTest, RangeCopies) {
    start();
    CacheRef<BrowseCacheAlbumTracks> l = loaded();
    std::vector<BrowseItem> out{BrowseItem()};
    ASSERT_EQ(l->copyRange(2, 10, out), 0);
    ASSERT_EQ(out.size(), 3u);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].idx, 3 + i);
    // 3 + 0xFFFFFFFF would overflow a uint32_t; the count is clamped to the two items left
    // instead.
    ASSERT_EQ(l->copyRange(3, 0xFFFFFFFFu, out), 0);  // clamped without wrapping
    EXPECT_EQ(out.size(), 2u);
    // Position 5 is past the last index, 4, so copyRange fails.
    EXPECT_EQ(l->copyRange(5, 1, out), -1);
    EXPECT_TRUE(cb_.take().empty());
    EXPECT_EQ(transport_.numSent(), 0u);
}

// A list created with every detail sends nothing and reports no count until resynch. resynch asks
// for tracks 1 to 999. A second resynch while one is outstanding returns -1. A ready list reloads
// with a larger id. A failed load still ends BCI_Ready with zero tracks.
TEST_F(AlbumTracksTest, LoadsAndReloads) {
    start();
    CacheRef<BrowseCacheAlbumTracks> l(bg()->createAlbumTracks(kAlbum, false, "Gold", "Abba", "Pop", true));
    EXPECT_EQ(transport_.numSent(), 0u);  // all of the album's details were given
    int n;
    EXPECT_EQ(l->getCount(n), -1);  // needs a load, and does not start one by itself
    const int id = l->resynch();
    EXPECT_EQ(lastSent(), "SEARCH server <MEDIA><ID>100663297<TRACK><FROM>1<FOR>999<NONE>");
    EXPECT_EQ(l->resynch(), -1);
    settle();
    EXPECT_EQ(cb_.take(), (Lines{tag("list", *l), "iter " + std::to_string(id) + " RESYNCH OK <OK>"}));
    const int again = l->resynch();  // a ready list loads anew
    EXPECT_GT(again, id);
    settle();
    server_.failNext("SEARCH MEDIA", "07 gone");
    const int failed = l->resynch();
    settle();
    EXPECT_EQ(cb_.take().back(), "iter " + std::to_string(failed) + " RESYNCH OK <ERROR> 7 07 gone");
    EXPECT_EQ(l->getState(), BCI_Ready);
    EXPECT_EQ(l->getCount(n), 0);
    EXPECT_EQ(n, 0);
}

// With empty details and the final argument true, creation sends a details SEARCH. With inline
// replies, the name, artist and genre are filled in and "list" has fired by the time the checks
// run.
TEST_F(AlbumTracksTest, TheAlbumsDetailsAreAskedForOnlyOnceTheListIsHeld) {
    start();
    transport_.setInlineReplies(true);  // the reply arrives before the request's send returns
    CacheRef<BrowseCacheAlbumTracks> l(bg()->createAlbumTracks(kAlbum, false, "", "", "", true));
    EXPECT_EQ(sentFrom(0), (Lines{"SEARCH server <MEDIA><ID>100663297"}));
    EXPECT_EQ(l->name(), "Gold");
    EXPECT_EQ(l->artist(), "Abba");
    EXPECT_EQ(l->genre(), "Pop");
    EXPECT_EQ(cb_.take(), (Lines{tag("list", *l)}));
    EXPECT_EQ(l->refct, 1);
    // With the final argument false, no details request is sent, even though the details are
    // empty; the sent count stays at 1.
    CacheRef<BrowseCacheAlbumTracks> quiet(bg()->createAlbumTracks(kAlbum, false, "", "", "", false));
    EXPECT_EQ(transport_.numSent(), 1u);
}

// deleteItem sends the track ID in decimal (0x1000002 is 16777218). The list still shows five
// tracks after the server's reply, and drops to four only when the track-database DELETE update
// arrives.
TEST_F(AlbumTracksTest, DeletingATrackLeavesTheEntryUntilTheServerSaysSo) {
    start();
    CacheRef<BrowseCacheAlbumTracks> l = loaded();
    bg()->setTrackDBUpdates(true, 7);
    settle();
    transport_.clearSent();
    transport_.setInlineReplies(true);
    const int id = l->deleteItem(0x1000002);
    EXPECT_EQ(sentFrom(0), (Lines{"DELETE server <TRACK><ID>16777218"}));
    GWCmdResult r;
    EXPECT_EQ(l->delete_result(r), 1);  // replied before deleteItem returned
    EXPECT_EQ(cb_.take(), (Lines{"iter " + std::to_string(id) + " DELETE OK <OK>"}));
    int n;
    l->getCount(n);
    EXPECT_EQ(n, 5);
    trackdb("DELETE", kAlbum, 0x1000002);
    l->getCount(n);
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(l->hasTrack(0x1000002));
}

// One update case. A visibleAfter of -1 means getCount must fail because the list needs a new
// load.
struct UpdateRow {
    const char* name;
    const char* info;
    uint32_t media, track;
    int stateBefore;   // BCI_Ready, BCI_Pending (a load outstanding) or BCI_NeedSynch
    int visibleAfter;  // after the update and any load completing
    int stateAfter;
    Lines lines;  // "updated" and "list" lines, by kind
    bool asksForDetails;
};

// Track 2 starts silent, so two tracks show. RECORD for it brings it to three unless the list is
// stale or the update names another album. An album-wide ALTER, LOOKUP or RESET, or a track ALTER,
// leaves the list BCI_NeedSynch. Only album-wide changes ask again for the album's details.
TEST_F(AlbumTracksTest, FollowsTrackDatabaseUpdates) {
    // Track 2 has no audio at first; the list hides it.
    const UpdateRow rows[] = {
        {"recorded while ready",
         "RECORD",
         kAlbum,
         0x1000002,
         BCI_Ready,
         3,
         BCI_Ready,
         {"updated", "list"},
         false},
        {"recorded while loading", "RECORD", kAlbum, 0x1000002, BCI_Pending, 3, BCI_Ready, {"list"}, false},
        {"recorded while stale", "RECORD", kAlbum, 0x1000002, BCI_NeedSynch, -1, BCI_NeedSynch, {}, false},
        {"recorded for any album",
         "RECORD",
         0,
         0x1000002,
         BCI_Ready,
         3,
         BCI_Ready,
         {"updated", "list"},
         false},
        {"for another album", "RECORD", 0x6000002, 0x1000002, BCI_Ready, 2, BCI_Ready, {}, false},
        {"a track deleted", "DELETE", kAlbum, 0x1000001, BCI_Ready, 1, BCI_Ready, {"updated", "list"}, false},
        {"the album deleted", "DELETE", kAlbum, 0, BCI_Ready, -1, BCI_NeedSynch, {"updated", "list"}, false},
        {"a track altered",
         "ALTER",
         kAlbum,
         0x1000003,
         BCI_Ready,
         -1,
         BCI_NeedSynch,
         {"updated", "list"},
         false},
        {"the album altered", "ALTER", kAlbum, 0, BCI_Ready, -1, BCI_NeedSynch, {"updated", "list"}, true},
        {"looked up", "LOOKUP", kAlbum, 0, BCI_Ready, -1, BCI_NeedSynch, {"updated", "list"}, true},
        {"reset", "RESET", 0, 0, BCI_Ready, -1, BCI_NeedSynch, {"updated", "list"}, true},
        {"a new album", "MEDIA", 0x6000002, 0, BCI_Ready, 2, BCI_Ready, {}, false},
    };
    server_.setTracks(kAlbum, tracks(3, 2));
    start();
    bg()->setTrackDBUpdates(true, 7);
    settle();
    for (const UpdateRow& row : rows) {
        SCOPED_TRACE(row.name);
        CacheRef<BrowseCacheAlbumTracks> l = loaded();
        // Invalidate puts the list in BCI_NeedSynch before the update arrives.
        if (row.stateBefore == BCI_NeedSynch) l->Invalidate();
        cb_.take();
        transport_.clearSent();
        // hold() keeps the resynch unanswered, so the update arrives while a load is outstanding.
        // answer(0) later completes it, and the server's responder is restored afterwards.
        if (row.stateBefore == BCI_Pending) {
            hold();
            l->resynch();
        }
        trackdb(row.info, row.media, row.track);
        Lines expected;
        for (const std::string& what : row.lines) expected.push_back(tag(what.c_str(), *l));
        if (row.stateBefore == BCI_Pending) {
            answer(0);
            settle();
            transport_.setResponder(server_.responder());
            const Lines got = cb_.take();
            // While loading, two lines arrive; only the first is pinned to the expected kind.
            ASSERT_EQ(got.size(), 2u);
            EXPECT_EQ(got[0], expected[0]);
        } else {
            EXPECT_EQ(cb_.take(), expected);
        }
        EXPECT_EQ(l->getState(), row.stateAfter);
        int n = -1;
        EXPECT_EQ(l->getCount(n), row.visibleAfter < 0 ? -1 : 0);
        if (row.visibleAfter >= 0) {
            EXPECT_EQ(n, row.visibleAfter);
        }
        const Lines sent = sentFrom(0);
        // A details request must be the last request sent, and only when the row expects one.
        EXPECT_EQ(!sent.empty() && sent.back() == "SEARCH server <MEDIA><ID>100663297", row.asksForDetails);
        settle();
    }
}

TEST_F(AlbumTracksTest, AListenerMayReleaseTheListInsideAnUpdate) {
    start();
    bg()->setTrackDBUpdates(true, 7);
    settle();
    // release() takes the reference out of the CacheRef, so the hook's Release drops the last
    // reference while the "updated" callback runs.
    BrowseCacheAlbumTracks* l = loaded().release();
    cb_.hook = [l](const std::string& line) {
        if (line.compare(0, 7, "updated") == 0) l->Release();  // the last reference
    };
    trackdb("RESET", 0, 0);  // then the list still asks for the album's details: ASan watches
    cb_.hook = nullptr;
    // The details request is still sent after the listener released the list during the update.
    EXPECT_EQ(lastSent(), "SEARCH server <MEDIA><ID>100663297");
    settle();
}

}  // namespace
