// The editable playlist track list: loading and reading every entry, local edits, additions from
// the server (an album, a playlist, an artist's albums), writing back in several commit pages, the
// empty-list delete, and the states that refuse, over the in-memory transport.
#include "BrowsePLTracks.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "BrowseCacheArtMedia.h"
#include "CacheFixture.h"

namespace {

// Callback lines in arrival order, as taken from cb_ and compared whole.
typedef std::vector<std::string> Lines;

// Written as 83886081 in decimal in the requests the tests expect.
constexpr uint32_t kList = 0x5000001;

// Ids run first+1 to first+n and names are "T" plus the id. Only the track at position silent gets
// false in its third field, so the default 0 marks none. For example, tracks(300, 3, 2) gives 301,
// 302 (false), 303; a later test calls 302 the track with no audio.
std::vector<TestTrack> tracks(uint32_t first, int n, int silent = 0) {
    std::vector<TestTrack> out;
    for (int k = 1; k <= n; ++k) out.push_back({first + k, "T" + std::to_string(first + k), k != silent});
    return out;
}

std::vector<uint32_t> idsOf(const std::vector<TestTrack>& tracks) {
    std::vector<uint32_t> out;
    for (const TestTrack& t : tracks) out.push_back(t.id);
    return out;
}

// A playlist-track item named the same way as the server's tracks, so local additions and fetched
// tracks compare alike.
BrowseItem track(uint32_t id) {
    return BrowseItem(LT_PLTRACKS, 0, id, "T" + std::to_string(id), true);
}

class PLTracksTest : public CacheFixture {
  protected:
    // Mix (kList) holds 101 to 103 and Other holds 201 and 202. The album Gold holds 301 to 303,
    // with 302 the silent one.
    void SetUp() override {
        server_.setList("PLAYLIST", {{"Mix", kList, "", ""}, {"Other", 0x5000002, "", ""}});
        server_.setTracks(kList, tracks(100, 3));
        server_.setTracks(0x5000002, tracks(200, 2));
        server_.setList("MEDIA", {{"Gold", 0x6000001, "Abba", "Pop"}});
        server_.setTracks(0x6000001, tracks(300, 3, 2));
    }
    // The playlist's list, loaded, its lines taken and nothing recorded as sent.
    CacheRef<BrowsePLTracks> loaded(uint32_t id = kList, bool deleteWhenEmpty = false) {
        // resynch must start a request (a positive id), and settle runs it to its end. The
        // callbacks and the send record are then cleared, so a test sees only its own traffic.
        CacheRef<BrowsePLTracks> l(bg()->createPLTracks(id, "", deleteWhenEmpty));
        EXPECT_GT(l->resynch(), 0);
        settle();
        EXPECT_EQ(l->status(), BPLT_Ready);
        cb_.take();
        transport_.clearSent();
        return l;
    }
    // The ids in list order, read as the application reads them.
    std::vector<uint32_t> ids(BrowsePLTracks& l) {
        // Reads through jumpNum and getCurrent for positions 1 to n. Checking num against k also
        // proves numbering stays 1-based and without gaps after edits.
        std::vector<uint32_t> out;
        int n = 0;
        EXPECT_EQ(l.getCount(n), 0);
        for (int k = 1; k <= n; ++k) {
            BrowseItem item;
            EXPECT_EQ(l.jumpNum(static_cast<uint32_t>(k)), 0);
            EXPECT_EQ(l.getCurrent(item), 0);
            EXPECT_EQ(item.num, static_cast<uint32_t>(k));
            out.push_back(item.id);
        }
        return out;
    }
    std::vector<uint32_t> onServer(uint32_t id) { return idsOf(server_.tracks(id)); }
};

TEST_F(PLTracksTest, LoadsAndReadsEveryEntryInOrder) {
    start();
    CacheRef<BrowsePLTracks> l(bg()->createPLTracks(kList, "", false));
    EXPECT_EQ(l->getState(), BCI_Pending);  // not loaded
    // hold keeps the request unanswered, so the Pending state and the refused getCount stay
    // visible until answer(0) replies to the first held request.
    hold();
    const int id = l->resynch();
    EXPECT_EQ(lastSent(), "SEARCH server <PLAYLIST><ID>83886081<TRACK><FROM>1<FOR>100<NONE>");
    int n = -1;
    // A refused getCount returns -1 and leaves n as it was.
    EXPECT_EQ(l->getCount(n), -1);
    EXPECT_EQ(n, -1);
    answer(0);
    settle();
    EXPECT_EQ(cb_.take(), (Lines{listed(*l), iter(id, "RESYNCH", "OK"), listed(*l)}));
    EXPECT_EQ(ids(*l), (std::vector<uint32_t>{101, 102, 103}));
    BrowseItem item;
    // Out-of-range jumps land on the nearest end: jumpNum(0) reads the first entry and jumpNum(4)
    // the last of three.
    l->jumpNum(0);
    l->getCurrent(item);
    EXPECT_EQ(item.id, 101u);
    l->jumpNum(4);
    l->getCurrent(item);
    EXPECT_EQ(item.id, 103u);
    EXPECT_FALSE(l->moreOnServer());
    EXPECT_FALSE(l->modified());
}

TEST_F(PLTracksTest, APlaylistOfMoreThanAHundredLoadsItsFirstHundred) {
    // 150 tracks served 20 at a time still leave the list at 100, with moreOnServer reporting the
    // rest.
    server_.setTracks(kList, tracks(1000, 150));
    server_.setPageSize(20);
    start();
    CacheRef<BrowsePLTracks> l = loaded();
    int n = 0;
    l->getCount(n);
    EXPECT_EQ(n, 100);
    EXPECT_TRUE(l->moreOnServer());
}

// A list holding the first 100 tracks of a longer playlist never replaces it: every write refuses.
TEST_F(PLTracksTest, AListThatDoesNotHoldTheWholePlaylistIsNeverWrittenBack) {
    server_.setTracks(kList, tracks(1000, 150));
    server_.setList("ARTISTMEDIA", {{"B1", 0x6000021, "B", "Pop"}});
    server_.setTracks(0x6000021, tracks(2100, 2));
    struct Row {
        const char* name;
        std::function<int(BrowsePLTracks&)> write;
    };
    // Each row is one kind of write; every one must be refused before anything is sent.
    const Row rows[] = {
        {"a move written back",
         [](BrowsePLTracks& l) {
             l.moveCurrent(5);
             return l.flush();
         }},
        {"an album added", [](BrowsePLTracks& l) { return l.add_album(0x6000001); }},
        {"a playlist added", [](BrowsePLTracks& l) { return l.add_playlist(0x5000002); }},
        {"an artist's albums added",
         [this](BrowsePLTracks& l) { return l.add_artgen(bg()->createArtistMedia("B")); }},
        {"emptied, made to delete",
         [](BrowsePLTracks& l) {
             // Deletes until Delete refuses, which empties the list.
             while (l.Delete()) {
             }
             return l.flush();
         }},
    };
    start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // deleteWhenEmpty is true so the emptied row reaches the delete path instead of an
        // ordinary commit.
        CacheRef<BrowsePLTracks> l = loaded(kList, true);
        ASSERT_TRUE(l->moreOnServer());
        LogCapture log;
        EXPECT_EQ(row.write(*l), -1);
        settle();
        EXPECT_TRUE(log.contains("the list does not hold the whole playlist")) << log.text();
        EXPECT_EQ(l->status(), BPLT_Ready);
        EXPECT_EQ(onServer(kList), idsOf(tracks(1000, 150)));
        EXPECT_EQ(transport_.numSent(), 0u) << lastSent();
    }
}

TEST_F(PLTracksTest, AFailedLoadLeavesItUnloaded) {
    start();
    // No playlist with this id is set up on the server, so the load ends with an error.
    CacheRef<BrowsePLTracks> l(bg()->createPLTracks(0x5000099, "", false));
    const int id = l->resynch();
    settle();
    EXPECT_EQ(cb_.take(),
              (Lines{listed(*l), iter(id, "RESYNCH", "OK", "<ERROR> 7 07 no such list"), listed(*l)}));
    // A failed load returns to BPLT_UnInit, where counting and writing refuse but a new resynch is
    // accepted.
    EXPECT_EQ(l->status(), BPLT_UnInit);
    int n;
    EXPECT_EQ(l->getCount(n), -1);
    EXPECT_EQ(l->flush(), -1);
    EXPECT_GT(l->resynch(), 0);  // may be tried again
}

TEST_F(PLTracksTest, ALoadRepliedBeforeItsSendReturnsIsNotLeftOutstanding) {
    start();
    CacheRef<BrowsePLTracks> l(bg()->createPLTracks(kList, "", false));
    // Replies now arrive inside the send, so both resynch and flush must already be finished when
    // they return.
    transport_.setInlineReplies(true);
    l->resynch();
    EXPECT_EQ(l->status(), BPLT_Ready);
    l->add_track(track(9));
    const int id = l->flush();
    EXPECT_EQ(l->status(), BPLT_Ready);  // the write too
    EXPECT_EQ(cb_.take().back(), listed(*l));
    EXPECT_FALSE(l->modified());
    EXPECT_GT(id, 0);
}

TEST_F(PLTracksTest, AddingATrackPutsItAfterTheCurrentEntry) {
    start();
    CacheRef<BrowsePLTracks> l = loaded();
    // Entry 102 is current. The new track goes right after it and becomes current, at index 2, the
    // third position.
    l->jumpNum(2);
    ASSERT_TRUE(l->add_track(track(9)));
    EXPECT_EQ(index(*l), 2);  // the added track is the current entry
    EXPECT_EQ(ids(*l), (std::vector<uint32_t>{101, 102, 9, 103}));
    EXPECT_TRUE(l->modified());

    CacheRef<BrowsePLTracks> fresh(bg()->createNewPLTracks("", false));
    ASSERT_TRUE(fresh->add_track(track(5)));
    ASSERT_TRUE(fresh->add_track(track(6)));  // a run of additions keeps its order
    EXPECT_EQ(index(*fresh), 1);
    EXPECT_EQ(ids(*fresh), (std::vector<uint32_t>{5, 6}));
}

TEST_F(PLTracksTest, AFullListTakesNoMore) {
    // 100 tracks is the limit, so the addition is refused. It is reported as a ListFull completion
    // with id 0 and leaves the list unmodified.
    server_.setTracks(kList, tracks(1000, 100));
    start();
    CacheRef<BrowsePLTracks> l = loaded();
    EXPECT_FALSE(l->add_track(track(9)));
    EXPECT_EQ(cb_.take(), (Lines{"iter 0 RESYNCH ListFull <OK>"}));
    int n = 0;
    l->getCount(n);
    EXPECT_EQ(n, 100);
    EXPECT_FALSE(l->modified());
}

TEST_F(PLTracksTest, DeletingAndMovingEntries) {
    server_.setTracks(kList, tracks(100, 1));
    start();
    CacheRef<BrowsePLTracks> l = loaded();
    // Deleting the only entry leaves no current entry (index -1), so a second Delete refuses and
    // logs the index and size.
    ASSERT_TRUE(l->Delete());
    EXPECT_EQ(index(*l), -1);  // until the next move or addition
    LogCapture log;
    EXPECT_FALSE(l->Delete());
    EXPECT_TRUE(log.contains("BrowsePLTracks::Delete - indx_ -1 size 0"));
    ASSERT_TRUE(l->add_track(track(1)));
    ASSERT_TRUE(l->add_track(track(2)));
    ASSERT_TRUE(l->add_track(track(3)));
    // From the first of 1,2,3, moveCurrent(2) leaves 2,3,1. moveCurrent(3) on three entries is
    // refused.
    l->setFirst();
    ASSERT_TRUE(l->moveCurrent(2));
    EXPECT_EQ(ids(*l), (std::vector<uint32_t>{2, 3, 1}));
    EXPECT_FALSE(l->moveCurrent(3));
    // jumpNum(2) picks the second entry, 3, so the delete leaves 2,1.
    l->jumpNum(2);
    ASSERT_TRUE(l->Delete());
    EXPECT_EQ(ids(*l), (std::vector<uint32_t>{2, 1}));
}

TEST_F(PLTracksTest, WritingBackInSeveralCommitPages) {
    // 95 tracks with the last replaced by 7 stays at 95. At 40 ids per commit this needs 40, 40
    // and 15, which makes the three sends checked below.
    server_.setTracks(kList, tracks(1000, 95));
    start();
    CacheRef<BrowsePLTracks> l = loaded();
    l->setLast();
    l->Delete();
    l->add_track(track(7));
    ASSERT_TRUE(l->modified());
    cb_.take();
    hold();
    const int id = l->flush();
    EXPECT_EQ(l->getState(), BCI_Pending);
    // A second request on the list is refused while the write is pending.
    EXPECT_EQ(l->resynch(), -1);
    // answer(0) replies to the held first commit; the responder answers the chunks sent after it.
    transport_.setResponder(server_.responder());
    answer(0);
    settle();
    const Lines sent = sentFrom(0);
    ASSERT_EQ(sent.size(), 3u);
    // Only the first chunk names the playlist and asks for REPLACE; the later chunks carry no
    // REPLACE.
    EXPECT_NE(sent[0].find("<PLAYLIST>83886081<REPLACE>"), std::string::npos);
    EXPECT_EQ(sent[1].find("<REPLACE>"), std::string::npos);
    EXPECT_EQ(cb_.take(), (Lines{listed(*l), iter(id, "RESYNCH", "OK"), listed(*l)}));
    std::vector<uint32_t> expected = ids(*l);
    EXPECT_EQ(onServer(kList), expected);
    EXPECT_EQ(expected.back(), 7u);
    EXPECT_FALSE(l->modified());
    EXPECT_EQ(l->status(), BPLT_Ready);
}

TEST_F(PLTracksTest, ANewPlaylistGetsItsIdFromItsFirstWrite) {
    start();
    CacheRef<BrowsePLTracks> unnamed(bg()->createNewPLTracks("", false));
    // A new list starts Ready and already modified, so its first flush creates the playlist.
    EXPECT_EQ(unnamed->status(), BPLT_Ready);
    EXPECT_TRUE(unnamed->modified());
    unnamed->add_track(track(4));
    unnamed->flush();
    // Without a name the first commit carries only the ids: no NAME, PLAYLIST or REPLACE.
    EXPECT_EQ(lastSent(), "SEARCH server <COMMIT><ID>4");
    settle();
    EXPECT_NE(unnamed->listId(), 0u);
    EXPECT_EQ(onServer(unnamed->listId()), (std::vector<uint32_t>{4}));
    EXPECT_FALSE(unnamed->modified());

    CacheRef<BrowsePLTracks> named(bg()->createNewPLTracks("Road", false));
    named->add_track(track(5));
    named->flush();
    EXPECT_EQ(lastSent(), "SEARCH server <COMMIT><ID>5<NAME>Road<REPLACE>");
    settle();
    const uint32_t made = named->listId();
    named->add_track(track(6));
    named->flush();  // later writes replace the content of the playlist made
    // Once the id is known, the write sends every id again with PLAYLIST and REPLACE, so the
    // server ends with 5 and 6 and no duplicates.
    EXPECT_EQ(lastSent(), "SEARCH server <COMMIT><ID>5<ID>6<PLAYLIST>" + std::to_string(made) + "<REPLACE>");
    settle();
    EXPECT_EQ(onServer(made), (std::vector<uint32_t>{5, 6}));
}

TEST_F(PLTracksTest, AFailedWriteKeepsTheChanges) {
    start();
    CacheRef<BrowsePLTracks> l = loaded();
    l->add_track(track(9));
    cb_.take();
    // The next commit fails, so the local change must survive and stay marked modified.
    server_.failNext("SEARCH COMMIT", "03 playlist full");
    const int id = l->flush();
    settle();
    EXPECT_EQ(cb_.take(),
              (Lines{listed(*l), iter(id, "RESYNCH", "OK", "<ERROR> 3 03 playlist full"), listed(*l)}));
    EXPECT_TRUE(l->modified());
    EXPECT_EQ(l->status(), BPLT_Ready);
}

// The first chunk of a new playlist's write makes it on the server; a later chunk fails. The list
// keeps the playlist made, so the next write fills it rather than making a second one.
TEST_F(PLTracksTest, AWriteFailingAfterItsFirstChunkKeepsThePlaylistItMade) {
    start();
    CacheRef<BrowsePLTracks> l(bg()->createNewPLTracks("", false));
    // 45 ids make a first chunk of 1 to 40 and a second of 41 to 45.
    for (uint32_t id = 1; id <= 45; ++id) l->add_track(track(id));
    const size_t before = server_.list("PLAYLIST").size();
    hold();
    const int id = l->flush();
    answer(0);
    settle();  // the first 40 ids are in; the next chunk goes to the playlist made
    ASSERT_EQ(server_.list("PLAYLIST").size(), before + 1);
    const uint32_t made = server_.list("PLAYLIST").back().id;
    EXPECT_EQ(lastSent().find("SEARCH server <COMMIT><ID>41"), 0u) << lastSent();
    // answer(1) replies to the second held request, which the server now fails.
    server_.failNext("SEARCH COMMIT", "03 playlist full");
    answer(1);
    // Drops the lines of the first chunk's reply, so only the failure's lines are compared.
    cb_.take();
    settle();
    EXPECT_EQ(cb_.take(), (Lines{iter(id, "RESYNCH", "OK", "<ERROR> 3 03 playlist full"), listed(*l)}));
    EXPECT_EQ(l->listId(), made);
    EXPECT_TRUE(l->modified());

    transport_.setResponder(server_.responder());
    // The retry fills the playlist made; the count of playlists on the server stays one higher.
    l->flush();
    settle();
    EXPECT_EQ(server_.list("PLAYLIST").size(), before + 1);
    EXPECT_EQ(onServer(made), ids(*l));
    EXPECT_FALSE(l->modified());
}

TEST_F(PLTracksTest, AnEmptyListMadeToDeleteDeletesThePlaylist) {
    server_.setTracks(kList, tracks(100, 1));
    start();
    CacheRef<BrowsePLTracks> l = loaded(kList, true);
    // Deleting the single entry empties the list; because deleteWhenEmpty is set, flush sends
    // DELETE rather than a commit.
    l->Delete();
    cb_.take();
    const int id = l->flush();
    EXPECT_GT(id, 0);
    EXPECT_EQ(lastSent(), "DELETE server <PLAYLIST><ID>83886081");
    // After the delete the list holds no playlist id and nothing to write, yet stays Ready.
    EXPECT_EQ(l->listId(), 0u);
    EXPECT_EQ(l->status(), BPLT_Ready);
    EXPECT_FALSE(l->modified());
    settle();
    EXPECT_TRUE(cb_.take().empty());  // the gateway's listeners hear of the delete, the list says nothing
}

TEST_F(PLTracksTest, AddingAnAlbumOrAPlaylistWritesBackAtOnce) {
    start();
    CacheRef<BrowsePLTracks> l = loaded();
    // Entry 101 is current, so the album's tracks go in after it.
    l->jumpNum(1);
    cb_.take();
    hold();
    const int id = l->add_album(0x6000001);
    // 100663297 is 0x6000001, the album Gold, in decimal.
    EXPECT_EQ(lastSent(), "SEARCH server <MEDIA><ID>100663297<TRACK><FROM>1<FOR>101<NONE>");
    EXPECT_EQ(l->getState(), BCI_Pending);
    // While the addition is pending, a second addition returns -1 and Delete refuses.
    EXPECT_EQ(l->add_playlist(0x5000002), -1);
    EXPECT_FALSE(l->Delete());  // refused while the addition runs
    transport_.setResponder(server_.responder());
    answer(0);
    settle();
    const Lines lines = cb_.take();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], iter(id, "RESYNCH", "OK"));
    // The album is inserted after 101 in album order, and 302, marked false in its third field, is
    // left out.
    EXPECT_EQ(ids(*l), (std::vector<uint32_t>{101, 301, 303, 102, 103}));  // 302 has no audio
    EXPECT_EQ(onServer(kList), ids(*l));
    // The addition ends with a commit, so the server holds the new order without a separate flush.
    EXPECT_EQ(sentFrom(0).back().compare(0, 21, "SEARCH server <COMMIT"), 0);

    l->setLast();
    l->add_playlist(0x5000002);
    settle();
    EXPECT_EQ(onServer(kList), (std::vector<uint32_t>{101, 301, 303, 102, 103, 201, 202}));
}

TEST_F(PLTracksTest, AnAdditionStopsAtTheLimitAndStillWritesWhatFitted) {
    // 99 tracks plus a three-track album: only 301 fits. The completion reports ListFull, yet the
    // 100 entries are still written back.
    server_.setTracks(kList, tracks(1000, 99));
    start();
    CacheRef<BrowsePLTracks> l = loaded();
    l->setLast();
    cb_.take();
    const int id = l->add_album(0x6000001);
    settle();
    EXPECT_EQ(cb_.take()[1], iter(id, "RESYNCH", "ListFull"));
    int n = 0;
    l->getCount(n);
    EXPECT_EQ(n, 100);
    EXPECT_EQ(onServer(kList).size(), 100u);
    EXPECT_EQ(onServer(kList).back(), 301u);
}

class ArtistWalkTest : public PLTracksTest {
  protected:
    void SetUp() override {
        PLTracksTest::SetUp();
        // Only B's albums belong to the walk. B1 serves 2101 and 2103, with 2102 silent, and B2
        // serves 2201; A and C would show up if the walk took other artists' albums.
        server_.setList("ARTISTMEDIA", {{"A1", 0x6000011, "A", "Pop"},
                                        {"B1", 0x6000021, "B", "Pop"},
                                        {"B2", 0x6000022, "B", "Pop"},
                                        {"C1", 0x6000031, "C", "Pop"}});
        server_.setTracks(0x6000011, tracks(1100, 2));
        server_.setTracks(0x6000021, tracks(2100, 3, 2));
        server_.setTracks(0x6000022, tracks(2200, 1));
        server_.setTracks(0x6000031, tracks(3100, 2));
    }
};

TEST_F(ArtistWalkTest, AddsEveryAlbumOfTheArtistThenWritesBack) {
    start();
    CacheRef<BrowsePLTracks> l = loaded();
    l->setLast();
    BrowseCacheArtMedia* albums = bg()->createArtistMedia("B");
    // An extra reference held by the test, so the album list outlives the walk and its count can
    // be checked afterwards.
    ++albums->refct;  // the test's own, to see the walk release the one it was given
    CacheRef<BrowseCacheArtMedia> mine(albums);
    const int id = l->add_artgen(albums);
    EXPECT_GT(id, 0);
    EXPECT_EQ(l->status(), BPLT_AddArtGen);
    settle();
    EXPECT_EQ(l->status(), BPLT_Ready);
    // B's audible tracks are appended after 103 in album order.
    EXPECT_EQ(ids(*l), (std::vector<uint32_t>{101, 102, 103, 2101, 2103, 2201}));
    EXPECT_EQ(onServer(kList), ids(*l));
    EXPECT_EQ(albums->refct, 1);  // the walk's reference is gone
    EXPECT_EQ(l->refct, 1);       // and so are the step references on the playlist
    // Detached: the album list's later completions do not reach the playlist.
    const size_t sent = transport_.numSent();
    // setFirst on the album list sends one request, and its completion must leave the playlist
    // untouched.
    albums->setFirst();
    settle();
    EXPECT_EQ(transport_.numSent(), sent + 1);
    EXPECT_EQ(l->status(), BPLT_Ready);
}

TEST_F(ArtistWalkTest, AWalkOutlivesItsCallersReference) {
    start();
    // A raw pointer holding the only outside reference, so that Release below hands the list's
    // life entirely to the walk.
    BrowsePLTracks* l = bg()->createNewPLTracks("B only", false);
    l->add_artgen(bg()->createArtistMedia("B"));
    l->Release();  // the walk holds the list until it has written it back: ASan watches
    settle();
    const std::vector<CacheRow> lists = server_.list("PLAYLIST");
    ASSERT_EQ(lists.back().name, "B only");
    EXPECT_EQ(onServer(lists.back().id), (std::vector<uint32_t>{2101, 2103, 2201}));
}

TEST_F(ArtistWalkTest, TheWalkStopsWhenThePlaylistIsFull) {
    // 98 tracks leave room for two, 2101 and 2103, after which the walk stops and drops its
    // references.
    server_.setTracks(kList, tracks(1000, 98));
    start();
    CacheRef<BrowsePLTracks> l = loaded();
    l->setLast();
    l->add_artgen(bg()->createArtistMedia("B"));
    settle();
    int n = 0;
    l->getCount(n);
    EXPECT_EQ(n, 100);
    EXPECT_EQ(onServer(kList).size(), 100u);
    EXPECT_EQ(l->refct, 1);
}

TEST_F(ArtistWalkTest, AnArtistWithoutAlbumsEndsTheWalkWithAnError) {
    start();
    CacheRef<BrowsePLTracks> l = loaded();
    // No ARTISTMEDIA row names this artist, so the walk ends with an Error completion and the list
    // is written back as it was.
    const int id = l->add_artgen(bg()->createArtistMedia("Nobody"));
    settle();
    const Lines lines = cb_.take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), iter(id, "RESYNCH", "Error")), lines.end());
    EXPECT_EQ(l->status(), BPLT_Ready);
    EXPECT_EQ(onServer(kList), (std::vector<uint32_t>{101, 102, 103}));  // written back unchanged
    EXPECT_EQ(l->refct, 1);
}

TEST_F(ArtistWalkTest, AWalkIsRefusedOutsideReadyOrOnAListThatNeedsNoSynchronisation) {
    start();
    CacheRef<BrowsePLTracks> l = loaded();
    BrowseCacheArtMedia* albums = bg()->createArtistMedia("B");
    ++albums->refct;
    CacheRef<BrowseCacheArtMedia> mine(albums);
    hold();
    l->resynch();
    LogCapture log;
    // Refused while loading. The log names the state, and the album reference handed in is
    // released, leaving only the test's own.
    EXPECT_EQ(l->add_artgen(albums), -1);  // loading
    EXPECT_TRUE(log.contains("BrowsePLTracks::add_artgen - status_ BPLT_Load"));
    EXPECT_EQ(albums->refct, 1);  // the reference handed over is released
    transport_.setResponder(server_.responder());
    // Replies to the last held request, the playlist's resynch.
    answer(transport_.numSent() - 1);
    settle();

    int n;
    albums->getCount(n);
    settle();  // the album list is synchronised: its resynch starts nothing
    ++albums->refct;
    // Returns 0 without starting anything, and both reference counts are back to one.
    EXPECT_EQ(l->add_artgen(albums), 0);
    EXPECT_EQ(l->status(), BPLT_Ready);
    EXPECT_EQ(albums->refct, 1);
    EXPECT_EQ(l->refct, 1);
}

// An artist's four albums of two tracks; a CACHE update reaches the album list while the tracks of
// its first album are fetched, so the walk finds the list to be synchronised again before it moves.
class WalkMeetingAnUpdateTest : public PLTracksTest {
  protected:
    void SetUp() override {
        PLTracksTest::SetUp();
        server_.setList("ARTISTMEDIA", albumsOfD());
        // Each album's tracks derive from the low 12 bits of its id. For example, 0x6000101 gives
        // first 0x101 and tracks 0x102 and 0x103.
        for (const CacheRow& album : albumsOfD()) server_.setTracks(album.id, tracks(album.id & 0xFFF, 2));
    }
    static std::vector<CacheRow> albumsOfD() {
        return {{"D1", 0x6000101, "D", "Pop"},
                {"D2", 0x6000201, "D", "Pop"},
                {"D3", 0x6000301, "D", "Pop"},
                {"D4", 0x6000401, "D", "Pop"}};
    }
    // Walks the albums of D into a new playlist; before the first album's tracks are answered, the
    // server runs change() on its library and reports a CACHE update. The walk's completions.
    Lines walk(const std::function<void()>& change, CacheRef<BrowsePLTracks>& l) {
        start();
        // Matches the request for the first album's tracks by prefix.
        const std::string firstAlbum = "SEARCH server <MEDIA><ID>" + std::to_string(0x6000101) + "<TRACK>";
        bool updated = false;
        // Wraps the server's responder. On the first request for D1's tracks, it runs change and
        // injects a CACHE update for MEDIA before the server answers the request.
        transport_.setResponder([&, server = server_.responder()](FakeTransport& t, const Packet& req) {
            if (!updated && describe(req).compare(0, firstAlbum.size(), firstAlbum) == 0) {
                updated = true;
                change();
                t.inject(packetText("UPDATE", {{"CACHE", ""}, {"MEDIA", ""}, {"CLOSE", ""}}));
            }
            server(t, req);
        });
        l.reset(bg()->createNewPLTracks("", false));
        l->add_artgen(bg()->createArtistMedia("D"));
        settle();
        // Later requests in the test get plain server replies, without the update.
        transport_.setResponder(server_.responder());
        EXPECT_TRUE(updated);
        EXPECT_EQ(l->status(), BPLT_Ready);
        EXPECT_EQ(l->refct, 1);
        Lines done;
        // Keeps only completion lines and drops the listing notifications.
        for (const std::string& line : cb_.take())
            if (line.compare(0, 5, "iter ") == 0) done.push_back(line);
        return done;
    }
};

TEST_F(WalkMeetingAnUpdateTest, GoesOnOnceTheListIsSynchronisedAgain) {
    CacheRef<BrowsePLTracks> l;
    // With no change, the walk continues after the resynch and adds all four albums, 0x102 to
    // 0x403.
    const Lines done = walk([] {}, l);
    ASSERT_EQ(done.size(), 2u);  // the walk's, then the write's
    EXPECT_NE(done[0].find(" RESYNCH OK "), std::string::npos) << done[0];
    EXPECT_EQ(ids(*l), (std::vector<uint32_t>{0x102, 0x103, 0x202, 0x203, 0x302, 0x303, 0x402, 0x403}));
    EXPECT_EQ(onServer(l->listId()), ids(*l));
}

TEST_F(WalkMeetingAnUpdateTest, FailsWhenTheAlbumItWasOnIsGone) {
    CacheRef<BrowsePLTracks> l;
    std::vector<CacheRow> left = albumsOfD();
    // Removes D1, the album the walk is on when the update arrives, so the walk cannot find its
    // place again.
    left.erase(left.begin());
    const Lines done = walk([&] { server_.setList("ARTISTMEDIA", left); }, l);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_NE(done[0].find(" RESYNCH Error "), std::string::npos) << done[0];
    EXPECT_EQ(ids(*l), (std::vector<uint32_t>{0x102, 0x103}));  // what was added is written back
    EXPECT_EQ(onServer(l->listId()), ids(*l));
}

TEST_F(PLTracksTest, RenamingGoesThroughTheGateway) {
    start();
    CacheRef<BrowsePLTracks> l = loaded();
    // A rename is sent to the gateway as ALTER, and the list's name is changed at once.
    l->rename("Night");
    EXPECT_EQ(lastSent(), "ALTER server <PLAYLIST><ID>83886081<NAME>Night");
    EXPECT_EQ(l->name(), "Night");
}

TEST_F(PLTracksTest, AListenerMayReleaseTheListFromItsCompletion) {
    start();
    BrowsePLTracks* l = bg()->createPLTracks(0x5000099, "", false);
    // Releases the factory's only reference on the completion line, while the list still has work
    // left in that delivery.
    cb_.hook = [l](const std::string& line) {
        if (line.compare(0, 4, "iter") == 0) l->Release();  // as the application does after a failure
    };
    l->resynch();
    settle();  // the list goes on using itself after the callback: ASan watches
    cb_.hook = nullptr;
    // All three lines are still delivered after the release.
    EXPECT_EQ(cb_.take().size(), 3u);
}

// The listener gives the list up when the call's first notification reaches it, while the call
// still runs: the list lives until the call is done with it. ASan watches.
TEST_F(PLTracksTest, AListenerMayReleaseTheListFromANotificationInsideACall) {
    struct Row {
        const char* name;
        std::function<void(BrowsePLTracks&)> call;
    };
    const Row rows[] = {
        {"Delete", [](BrowsePLTracks& l) { l.Delete(); }},
        {"moveCurrent", [](BrowsePLTracks& l) { l.moveCurrent(2); }},
        {"add_track", [](BrowsePLTracks& l) { l.add_track(track(9)); }},
        {"resynch", [](BrowsePLTracks& l) { l.resynch(); }},
        {"flush", [](BrowsePLTracks& l) { l.flush(); }},
        {"add_album", [](BrowsePLTracks& l) { l.add_album(0x6000001); }},
        {"add_playlist", [](BrowsePLTracks& l) { l.add_playlist(0x5000002); }},
        {"add_artgen", [this](BrowsePLTracks& l) { l.add_artgen(bg()->createArtistMedia("Nobody")); }},
        {"a move", [](BrowsePLTracks& l) { l.fwd(); }},
        {"a jump", [](BrowsePLTracks& l) { l.jumpNum(2); }},
    };
    start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // release takes the pointer out of the CacheRef without dropping its reference, leaving
        // only the factory's.
        BrowsePLTracks* l = loaded().release();  // the factory's reference only
        bool released = false;
        cb_.hook = [l, &released](const std::string&) {
            // exchange lets the first notification release and ignores every later one.
            if (!std::exchange(released, true)) l->Release();
        };
        row.call(*l);
        // Each call must notify at least once, or the release would not happen inside it.
        EXPECT_TRUE(released);
        // Lets any request the call started finish after the list has been given up.
        settle();
        cb_.hook = nullptr;
    }
}

}  // namespace
