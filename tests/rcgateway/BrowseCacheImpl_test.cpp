// The server-side cursor (through the album list): synchronising on demand, walking across the list,
// the move arithmetic, letter steps, jumps, outdated markers, failures, invalidation, play and range
// listing, over the in-memory transport.
#include "BrowseCacheImpl.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <utility>

#include "BrowseCacheAlbums.h"
#include "BrowseCacheArtGen.h"
#include "BrowseCacheArtMedia.h"
#include "CacheFixture.h"

namespace {

typedef std::vector<std::string> Lines;

// Adds to the shared fixture one helper that every later test in this file uses to get a ready
// album cache with nothing left over from its setup.
class BrowseCacheImplTest : public CacheFixture {
  protected:
    // The album list, synchronised and on its first entry, with the recorder's lines taken.
    CacheRef<BrowseCacheAlbums> readyAlbums() {
        CacheRef<BrowseCacheAlbums> c(bg()->createAlbums());
        int n = 0;
        // A cache that still needs synchronising answers getCount with a positive request id and
        // writes nothing, so the count itself is not checked here.
        EXPECT_GT(c->getCount(n), 0);
        settle();
        EXPECT_EQ(c->getState(), BCI_Ready);
        // Both the recorded callback lines and the sent requests are cleared, so callers can
        // compare against sentFrom(0), a zero numSent or an empty take() as if the cache had just
        // become ready.
        cb_.take();
        transport_.clearSent();
        return c;
    }
};

TEST_F(BrowseCacheImplTest, ANewCacheSynchronisesWhenFirstAsked) {
    server_.setList("MEDIA", albums(25));
    start();
    CacheRef<BrowseCacheAlbums> c(bg()->createAlbums());
    EXPECT_EQ(c->getCacheId(), 2);
    EXPECT_EQ(c->getState(), BCI_NeedSynch);
    int n = -7;
    const int id = c->getCount(n);
    EXPECT_GT(id, 0);
    EXPECT_EQ(n, -7);  // nothing written: the answer comes after the synchronisation
    EXPECT_EQ(c->getState(), BCI_Pending);
    // While the synchronisation is outstanding the cache refuses a second request with -1 rather
    // than queueing it.
    EXPECT_EQ(c->getCount(n), -1);
    settle();
    // No current entry yet: an open without a find, then the first entry.
    EXPECT_EQ(sentFrom(0), (Lines{"SEARCH server <CACHE><OPEN>MEDIA",
                                  "SEARCH server <CACHE><LIST><MARKER>MEDIA#1<FOR>1"}));
    // The completion carries the id that getCount returned and reports the operation as RESYNCH,
    // followed by the list notification.
    EXPECT_EQ(cb_.take(), (Lines{iter(id, "RESYNCH", "OK"), listed(*c)}));
    // Once ready, getCount answers at once with 0 and writes the count, 25 here, instead of
    // starting a request.
    EXPECT_EQ(c->getCount(n), 0);
    EXPECT_EQ(n, 25);
    EXPECT_EQ(current(*c), "Album 1");
    EXPECT_EQ(c->resynch(), 0);  // ready: nothing to do, and no completion follows
    EXPECT_TRUE(cb_.take().empty());
}

TEST_F(BrowseCacheImplTest, WalksTheWholeListOneRequestPerMove) {
    server_.setList("MEDIA", albums(25));
    start();
    CacheRef<BrowseCacheAlbums> c = readyAlbums();
    // The loop starts at 2 because a ready cache already sits on Album 1; each fwd must cost
    // exactly one request and one completion.
    for (int k = 2; k <= 25; ++k) {
        SCOPED_TRACE(k);
        const size_t before = transport_.numSent();
        const int id = c->fwd();
        ASSERT_GT(id, 0);
        settle();
        EXPECT_EQ(transport_.numSent(), before + 1);
        EXPECT_EQ(cb_.take(), (Lines{iter(id, "FWD", "OK"), moved(*c)}));
        EXPECT_EQ(current(*c), "Album " + std::to_string(k));
    }
    // Both flags start opposite to the expected answers, so the checks prove that isLast and
    // isFirst wrote them.
    bool last = false, first = true;
    EXPECT_EQ(c->isLast(last), 0);
    EXPECT_EQ(c->isFirst(first), 0);
    EXPECT_TRUE(last);
    EXPECT_FALSE(first);
    c->fwd();  // no wrap: stays on the last
    settle();
    EXPECT_EQ(current(*c), "Album 25");
    // setWrap answers 0 for an accepted value; with wrap on, fwd from the last entry lands on the
    // first and bwd from the first lands on the last.
    ASSERT_EQ(c->setWrap(1), 0);
    c->fwd();
    settle();
    EXPECT_EQ(current(*c), "Album 1");
    c->bwd();
    settle();
    EXPECT_EQ(current(*c), "Album 25");
}

TEST_F(BrowseCacheImplTest, MoveArithmetic) {
    struct Row {
        const char* name;
        // from is the index reached first and expect the index after the move; with ten albums,
        // index k shows "Album k+1". Worked cases: wrapping 8+5 gives 13 mod 10 = 3, clamped it
        // stops at 9; wrapping 3-12 gives -9 mod 10 = 1, clamped 0; INT_MAX mod 10 is 7, so
        // wrapping from 8 gives 15 mod 10 = 5.
        int wrap, from, op, n, expect;
    } rows[] = {
        {"forward past the end, wrapping", 1, 8, BCI_FWD, 5, 3},
        {"forward past the end, clamped", 0, 8, BCI_FWD, 5, 9},
        {"backward past the start, wrapping", 1, 3, BCI_BWD, 12, 1},
        {"backward past the start, clamped", 0, 3, BCI_BWD, 12, 0},
        {"forward by a negative distance", 0, 5, BCI_FWD, -2, 3},
        {"the largest distance forward, wrapping", 1, 8, BCI_FWD, INT_MAX, (8 + INT_MAX % 10) % 10},
        {"the largest distance backward, clamped", 0, 8, BCI_BWD, INT_MAX, 0},
        {"the smallest distance forward, clamped", 0, 8, BCI_FWD, INT_MIN, 0},
        {"to the last", 0, 2, BCI_SETLAST, 1, 9},
        {"to the first", 1, 7, BCI_SETFIRST, 1, 0},
    };
    server_.setList("MEDIA", albums(10));
    start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row takes a fresh ready cache on index 0, so no row inherits the previous row's
        // position or wrap setting.
        CacheRef<BrowseCacheAlbums> c = readyAlbums();
        // A forward move of from entries from index 0 lands on index from, so the row's operation
        // starts at a known place.
        ASSERT_GT(c->cursor(BCI_FWD, row.from), 0);
        settle();
        ASSERT_EQ(index(*c), row.from);
        ASSERT_EQ(c->setWrap(row.wrap), 0);
        const int id = c->cursor(row.op, row.n);
        settle();
        EXPECT_EQ(index(*c), row.expect);
        EXPECT_EQ(current(*c), "Album " + std::to_string(row.expect + 1));
        EXPECT_EQ(cb_.take().back(), moved(*c));
        EXPECT_GT(id, 0);
    }
}

// Only 0 and 1 are accepted; a refused value leaves the earlier setting, 1, in place.
TEST_F(BrowseCacheImplTest, SetWrapTakesOnlyZeroOrOne) {
    server_.setList("MEDIA", albums(3));
    start();
    CacheRef<BrowseCacheAlbums> c(bg()->createAlbums());
    EXPECT_EQ(c->setWrap(1), 0);
    EXPECT_EQ(c->setWrap(2), -1);
    EXPECT_EQ(c->setWrap(-1), -1);
    EXPECT_EQ(c->getWrap(), 1);
    // Operation codes 0 and 7 are refused with -1 before anything is sent, even though this cache
    // has never been synchronised.
    EXPECT_EQ(c->cursor(0, 1), -1);
    EXPECT_EQ(c->cursor(7, 1), -1);
    EXPECT_EQ(transport_.numSent(), 0u);
}

TEST_F(BrowseCacheImplTest, LetterSteps) {
    struct Row {
        const char* name;
        int at;  // index of the entry stepped from
        bool wrap;
        int op;
        const char* request;   // in the request the step sends
        const char* absent;    // not in it
        const char* reported;  // the operation its completion reports
    } rows[] = {
        {"next after z", 3, false, BCI_NEXTLETTER, "<FIND>", "<START>{<NEXT>", "JUMPCHAR"},
        {"next after an accented capital", 4, false, BCI_NEXTLETTER, "<START>a<NEXT>", "<PREV>", "JUMPCHAR"},
        {"previous before b", 1, false, BCI_PREVLETTER, "<START>a<PREV>", "<NEXT>", "JUMPCHAR"},
        {"previous before a", 0, false, BCI_PREVLETTER, "<LIST>", "<FROM>", "SETFIRST"},
        {"previous at the first entry, wrapping", 0, true, BCI_PREVLETTER, "<LIST>", "<FROM>1", "SETLAST"},
    };
    // The escape sits in a literal of its own because the next letter, c, is a hex digit and would
    // otherwise be read as part of the escape. Indices are apple 0, Bat 1, cow 2, zoo 3 and the
    // accented capital 4.
    server_.setList("MEDIA", named({"apple", "Bat", "cow", "zoo",
                                    "\xC9"
                                    "cole"},
                                   0x6000000));
    start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CacheRef<BrowseCacheAlbums> c = readyAlbums();
        c->cursor(BCI_FWD, row.at);
        settle();
        // The bool converts to 0 or 1, the only values setWrap accepts.
        c->setWrap(row.wrap);
        cb_.take();
        const size_t before = transport_.numSent();
        const int id = c->cursor(row.op, 1);
        ASSERT_GT(id, 0);
        // The step must send at least one request before its reply is settled; only the first
        // request sent is inspected.
        ASSERT_GT(transport_.numSent(), before);
        const std::string sent = sentFrom(before)[0];
        EXPECT_NE(sent.find(row.request), std::string::npos) << sent;
        // For the step after zoo the row's absent text is exactly what the request must contain,
        // so this case checks that it is present instead.
        if (row.op == BCI_NEXTLETTER && row.at == 3) {
            EXPECT_NE(sent.find("<START>{<NEXT>"), std::string::npos) << sent;  // the byte after z
        } else {
            EXPECT_EQ(sent.find(row.absent), std::string::npos) << sent;
        }
        settle();
        // A step from apple back past the first letter is reported as SETFIRST without wrap and as
        // SETLAST with it, not as JUMPCHAR.
        EXPECT_EQ(cb_.take().front(), iter(id, row.reported, "OK"));
    }
}

TEST_F(BrowseCacheImplTest, LetterStepsNeedANameAndLeaveNoTrace) {
    // The first entry's name is empty, so neither letter step has a letter to start from.
    server_.setList("MEDIA", named({"", "b"}, 0x6000000));
    start();
    CacheRef<BrowseCacheAlbums> c = readyAlbums();
    // Both steps are refused inside the call: -1, no request and no completion.
    EXPECT_EQ(c->cursor(BCI_NEXTLETTER, 1), -1);
    EXPECT_EQ(c->cursor(BCI_PREVLETTER, 1), -1);
    EXPECT_EQ(transport_.numSent(), 0u);
    EXPECT_TRUE(cb_.take().empty());
}

TEST_F(BrowseCacheImplTest, JumpsByNameAndByChar) {
    server_.setList("MEDIA", named({"Abba", "Beatles", "Cream", "Doors"}, 0x6000000));
    start();
    CacheRef<BrowseCacheAlbums> c = readyAlbums();
    // A name jump sends a FIND from the given text; "cr" lands on "Cream", and the completion
    // reports JUMPCHAR.
    const int id = c->jumpName("cr");
    EXPECT_EQ(lastSent(), "SEARCH server <CACHE><FIND><MARKER>MEDIA#1<START>cr<NEXT>");
    settle();
    EXPECT_EQ(cb_.take(), (Lines{iter(id, "JUMPCHAR", "OK"), moved(*c)}));
    EXPECT_EQ(current(*c), "Cream");
    c->jumpChar('b');
    settle();
    EXPECT_EQ(current(*c), "Beatles");
    c->jumpChar('x');  // NONE: the cursor lands on its first entry
    settle();
    EXPECT_EQ(current(*c), "Abba");
    EXPECT_EQ(index(*c), 0);
}

TEST_F(BrowseCacheImplTest, AnOutdatedMarkerRepeatsTheMoveAfterASynchronisation) {
    server_.setList("MEDIA", albums(10));
    start();
    CacheRef<BrowseCacheAlbums> c = readyAlbums();
    c->cursor(BCI_FWD, 2);
    settle();
    cb_.take();
    transport_.clearSent();
    // From index 2 the next fwd asks for position 4, one-based, and the server now rejects the
    // marker used.
    server_.expireMarkers();
    LogCapture log;
    const int id = c->fwd();
    settle();
    // The failed list, a new open re-finding the current entry by id, then the move again.
    EXPECT_EQ(sentFrom(0), (Lines{"SEARCH server <CACHE><LIST><MARKER>MEDIA#1<FROM>4<FOR>1",
                                  "SEARCH server <CACHE><OPEN>MEDIA",
                                  "SEARCH server <CACHE><FIND><MARKER>MEDIA#2<ID>100663299",
                                  "SEARCH server <CACHE><LIST><MARKER>MEDIA#2<FROM>4<FOR>1"}));
    EXPECT_EQ(cb_.take(), (Lines{iter(id, "FWD", "OK"), listed(*c)}));
    EXPECT_EQ(current(*c), "Album 4");
    // The path through a failing LIST does not log a resubmission; only a failing re-open below
    // does.
    EXPECT_FALSE(log.contains("resubmitting"));

    // Code 16 on the open itself makes the reload resubmit; the fwd queued behind the invalidation
    // still completes, moving from index 3 to Album 5.
    server_.failNext("SEARCH CACHE OPEN", "16 old marker");
    c->Invalidate();
    cb_.take();
    const int again = c->fwd();
    settle();
    EXPECT_TRUE(log.contains("BrowseCacheImpl::reload_after_SYNCH  got RCERR_OldMarker - resubmitting"));
    EXPECT_EQ(cb_.take(), (Lines{iter(again, "FWD", "OK"), listed(*c)}));
    EXPECT_EQ(current(*c), "Album 5");
}

TEST_F(BrowseCacheImplTest, AFailedSynchronisationKeepsTheOperationQueued) {
    server_.setList("MEDIA", albums(5));
    start();
    CacheRef<BrowseCacheAlbums> c(bg()->createAlbums());
    server_.failNext("SEARCH CACHE OPEN", "05 busy");
    const int id = c->fwd();
    settle();
    // The failed open reports RESYNCH with the server's error under the fwd's id, and the cache
    // drops back to needing synchronisation.
    EXPECT_EQ(cb_.take(), (Lines{iter(id, "RESYNCH", "Error", "<ERROR> 5 05 busy"), listed(*c)}));
    EXPECT_EQ(c->getState(), BCI_NeedSynch);
    int n = 0;
    EXPECT_GT(c->getCount(n), 0);  // synchronises again; the queued move then runs
    settle();
    // The queued fwd keeps its original id and runs only after the next synchronisation succeeds,
    // ending on index 1.
    EXPECT_EQ(cb_.take(), (Lines{iter(id, "FWD", "OK"), listed(*c)}));
    EXPECT_EQ(index(*c), 1);
}

TEST_F(BrowseCacheImplTest, AFailedFetchKeepsTheEntryAndThePosition) {
    server_.setList("MEDIA", albums(5));
    start();
    CacheRef<BrowseCacheAlbums> c = readyAlbums();
    server_.failNext("SEARCH CACHE LIST", "05 busy");
    const int id = c->fwd();
    settle();
    // A refused LIST still reports the move as FWD with the error and a move notification.
    EXPECT_EQ(cb_.take(), (Lines{iter(id, "FWD", "Error", "<ERROR> 5 05 busy"), moved(*c)}));
    EXPECT_EQ(c->getState(), BCI_Ready);
    // The index reads 1 while the current entry is still Album 1, and the cache stays ready.
    EXPECT_EQ(index(*c), 1);
    EXPECT_EQ(current(*c), "Album 1");
}

TEST_F(BrowseCacheImplTest, PendingRefusesEverythingAndSendsNothing) {
    server_.setList("MEDIA", albums(5));
    start();
    CacheRef<BrowseCacheAlbums> c = readyAlbums();
    hold();
    c->fwd();
    const size_t sent = transport_.numSent();
    int n;
    bool b;
    BrowseItem item;
    // With a fwd outstanding, every operation, query included, answers -1, and none of them sends
    // a request.
    for (int r : {c->fwd(), c->cursor(BCI_NEXTLETTER, 1), c->jumpName("x"), c->jumpNum(3),
                  c->play(zone(), true), c->resynch(), c->getCount(n), c->getCurrent(item), c->isLast(b),
                  c->listRange(0, 1), c->deleteItem(0x6000001)})
        EXPECT_EQ(r, -1);
    EXPECT_EQ(transport_.numSent(), sent);
}

TEST_F(BrowseCacheImplTest, InvalidationWhileReadyAndWhilePending) {
    server_.setList("MEDIA", albums(5));
    start();
    CacheRef<BrowseCacheAlbums> c = readyAlbums();
    update({{"CACHE", ""}, {"MEDIA", ""}, {"CLOSE", ""}});
    settle();
    // A CLOSE update on a ready cache notifies the listener with the cache id, then the list
    // notification, and forces a new synchronisation.
    EXPECT_EQ(cb_.take(), (Lines{"updated " + std::to_string(c->getCacheId()), listed(*c)}));
    EXPECT_EQ(c->getState(), BCI_NeedSynch);
    int n;
    c->getCount(n);
    settle();
    cb_.take();

    hold();
    const int id = c->jumpName("Album 3");
    // The update arrives while the jump is outstanding, so the cache stays pending rather than
    // dropping to NeedSynch at once.
    update({{"CACHE", ""}, {"MEDIA", ""}, {"CLOSE", ""}});
    settle();  // the update arrives while the jump is outstanding
    EXPECT_EQ(c->getState(), BCI_Pending);
    // The jump's requests are answered one at a time, each time the last one sent; only after the
    // second does the jump complete.
    answer(transport_.numSent() - 1);
    settle();
    answer(transport_.numSent() - 1);
    settle();
    EXPECT_EQ(cb_.take(), (Lines{iter(id, "JUMPCHAR", "OK"), moved(*c)}));
    // The invalidation is applied once the outstanding jump has completed.
    EXPECT_EQ(c->getState(), BCI_NeedSynch);
}

TEST_F(BrowseCacheImplTest, APlayReplyDuringAMoveLeavesTheMoveItsState) {
    server_.setList("MEDIA", albums(5));
    start();
    CacheRef<BrowseCacheAlbums> c = readyAlbums();
    hold();
    const int play = c->play(zone(), false);
    const size_t select = transport_.numSent() - 1;
    const int move = c->fwd();
    const size_t list = transport_.numSent() - 1;
    update({{"CACHE", ""}, {"MEDIA", ""}, {"CLOSE", ""}});
    settle();
    // The SELECT reply completes the play, but the cache stays pending because the LIST for the
    // move is still unanswered.
    answer(select);
    settle();
    EXPECT_EQ(c->getState(), BCI_Pending);  // the move is still outstanding
    answer(list);
    settle();
    // Completions come in reply order, play first; the deferred invalidation lands with the move's
    // completion.
    EXPECT_EQ(cb_.take(), (Lines{iter(play, "PLAY", "OK"), iter(move, "FWD", "OK"), moved(*c)}));
    EXPECT_EQ(c->getState(), BCI_NeedSynch);  // the invalidation took effect with the move
}

TEST_F(BrowseCacheImplTest, PlaySynchronisesFetchesThenSelects) {
    server_.setList("MEDIA", albums(5));
    start();
    CacheRef<BrowseCacheAlbums> c(bg()->createAlbums());
    GWCmdResult r;
    // getLastResult answers 2 before any play, 0 while a play is under way and 1 once it has
    // completed.
    EXPECT_EQ(c->getLastResult(r), 2);
    hold();
    const int id = c->play(zone(), true);
    EXPECT_EQ(c->getLastResult(r), 0);
    // The responder is set only after the play, so answer(0) sends the first held request, the
    // open, through the server, and the rest follow from its replies.
    transport_.setResponder(server_.responder());
    answer(0);
    settle();
    EXPECT_EQ(sentFrom(0),
              (Lines{"SEARCH server <CACHE><OPEN>MEDIA", "SEARCH server <CACHE><LIST><MARKER>MEDIA#1<FOR>1",
                     "SELECT Z1 <ID>100663297<PLAY>"}));
    EXPECT_EQ(cb_.take(), (Lines{iter(id, "PLAY", "OK"), listed(*c)}));
    EXPECT_EQ(c->getLastResult(r), 1);
    EXPECT_EQ(c->getState(), BCI_Ready);
}

TEST_F(BrowseCacheImplTest, APlayWithNothingToSelectFailsAndSendsNothing) {
    start();  // an empty album list
    CacheRef<BrowseCacheAlbums> c(bg()->createAlbums());
    const int id = c->play(zone(), true);
    settle();
    // An empty list yields no entry to select, so only the open is sent and the play completes
    // with an error.
    EXPECT_EQ(sentFrom(0), (Lines{"SEARCH server <CACHE><OPEN>MEDIA"}));
    EXPECT_EQ(cb_.take(), (Lines{iter(id, "PLAY", "Error"), listed(*c)}));
    GWCmdResult r;
    EXPECT_EQ(c->getLastResult(r), 1);

    // A fetch that fails leaves no entry to play either.
    server_.setList("MEDIA", albums(3));
    CacheRef<BrowseCacheAlbums> d(bg()->createAlbums());
    server_.failNext("SEARCH CACHE LIST", "05 busy");
    const int again = d->play(zone(), true);
    settle();
    EXPECT_EQ(cb_.take(), (Lines{iter(again, "PLAY", "Error", "<ERROR> 5 05 busy"), listed(*d)}));
    EXPECT_EQ(lastSent().find("SELECT"), std::string::npos);
    // With still no entry, the play fails inside the call; its completion is recorded before any
    // settling.
    const int third = d->play(zone(), true);  // still no entry: fails at once, sends nothing
    EXPECT_EQ(lastSent().find("SELECT"), std::string::npos);
    EXPECT_EQ(cb_.take(), (Lines{iter(third, "PLAY", "Error")}));
    // A null zone is refused with -1 and no completion.
    EXPECT_EQ(c->play(nullptr, true), -1);
}

TEST_F(BrowseCacheImplTest, APlayRepliedBeforeItsSendReturnsIsNotLeftOutstanding) {
    server_.setList("MEDIA", albums(3));
    start();
    CacheRef<BrowseCacheAlbums> c = readyAlbums();
    // Inline replies arrive inside the send, so the play's completion is already recorded when
    // play returns and its result reads 1.
    transport_.setInlineReplies(true);
    const int id = c->play(zone(), false);
    EXPECT_EQ(cb_.take(), (Lines{iter(id, "PLAY", "OK")}));
    GWCmdResult r;
    EXPECT_EQ(c->getLastResult(r), 1);
}

TEST_F(BrowseCacheImplTest, AMoveOnAnEmptyListCompletesInsideTheCall) {
    start();
    CacheRef<BrowseCacheAlbums> c(bg()->createAlbums());
    int n = 0;
    const int synch = c->getCount(n);
    settle();
    // Synchronising an empty list completes with an error, yet leaves the cache ready on index 0.
    EXPECT_EQ(cb_.take(), (Lines{iter(synch, "RESYNCH", "Error"), listed(*c)}));
    const size_t sent = transport_.numSent();
    // A move with no entries completes inside the call, sends nothing and leaves no current entry
    // to read.
    const int id = c->setLast();
    EXPECT_EQ(cb_.take(), (Lines{iter(id, "SETLAST", "Error"), moved(*c)}));
    EXPECT_EQ(transport_.numSent(), sent);
    EXPECT_EQ(c->getState(), BCI_Ready);
    EXPECT_EQ(index(*c), 0);
    BrowseItem item;
    EXPECT_EQ(c->getCurrent(item), -1);
}

// The listener gives the cache up from a completion made inside the caller's call: the cache lives
// until the call is done with it. ASan watches.
TEST_F(BrowseCacheImplTest, AListenerMayReleaseTheCacheFromACompletionInsideACall) {
    server_.setList("ARTIST", named({"Abba", "Blur"}, 0));
    struct Row {
        const char* name;
        std::function<BrowseCacheImpl*()> make;  // a cache on an empty list, or the artists
        std::function<int(BrowseCacheImpl&)> call;
        std::string completion;  // op and outcome
    };
    const Row rows[] = {
        {"a move on an empty list", [this] { return bg()->createAlbums(); },
         [](BrowseCacheImpl& c) { return c.setLast(); }, "SETLAST Error"},
        {"a play with nothing to select", [this] { return bg()->createAlbums(); },
         [this](BrowseCacheImpl& c) { return c.play(zone(), true); }, "PLAY Error"},
        {"a jump past the artists' end", [this] { return bg()->createArtists(); },
         [](BrowseCacheImpl& c) { return c.jumpNum(2); }, "JUMPNUM Error"},
        {"a jump by number on an artist's albums", [this] { return bg()->createArtistMedia("Abba"); },
         [](BrowseCacheImpl& c) { return c.jumpNum(1); }, "JUMPNUM Error"},
    };
    start();  // no albums
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the factory's reference is held, so the hook's Release drops the last one while the
        // call is still running.
        BrowseCacheImpl* c = row.make();  // the factory's reference only
        int n;
        c->getCount(n);
        settle();
        cb_.take();
        bool released = false;
        // std::exchange lets the hook release only at the first completion line; any later lines
        // must not release again.
        cb_.hook = [c, &released](const std::string& line) {
            if (line.compare(0, 5, "iter ") == 0 && !std::exchange(released, true)) c->Release();
        };
        const int id = row.call(*c);
        cb_.hook = nullptr;
        EXPECT_TRUE(released);
        const Lines lines = cb_.take();
        ASSERT_FALSE(lines.empty());
        // The completion text splits at its space, so "SETLAST Error" gives the operation SETLAST
        // and the outcome Error.
        EXPECT_EQ(lines[0], iter(id, row.completion.substr(0, row.completion.find(' ')),
                                 row.completion.substr(row.completion.find(' ') + 1)));
    }
}

// An artist's albums at the top of the server's positions (FROM 2147483600 FOR 1000): the cursor's
// positions are computed in 64 bits and sent whole. UBSan watches.
TEST_F(BrowseCacheImplTest, PositionsNearTheTopOfTheRangeAreSentWhole) {
    server_.setList("ARTISTMEDIA", {{"First", 0x6000001, "Far", "G"}});
    start();
    transport_.setResponder([server = server_.responder()](FakeTransport& t, const Packet& req) {
        const std::string what = describe(req);
        // Scans parameters 1 to NumParams for the tag and yields an empty string when it is
        // absent.
        auto value = [&req](const std::string& tag) {
            for (int i = 1; i <= req.NumParams(); ++i)
                if (req.GetParamTag(i) == tag) return req.GetParamValue(i);
            return std::string();
        };
        const std::string marker = value("MARKER");
        // A FIND for the artist Far places its albums at server positions 2147483600 onward, 1000
        // of them.
        if (what.find("<FIND>") != std::string::npos && value("NAME") == "Far") {
            return answerOK(t, req,
                            {{"SEARCH", ""},
                             {"CACHE", ""},
                             {"FIND", ""},
                             {"MARKER", marker},
                             {"FROM", "2147483600"},
                             {"FOR", "1000"}});
        }
        if (what.find("<LIST>") != std::string::npos) {
            const std::string from = value("FROM");
            // A LIST answers a single entry whose position and name echo the requested FROM, so
            // the name shows which position was asked for.
            return answerOK(t, req,
                            {{"SEARCH", ""},
                             {"CACHE", ""},
                             {"LIST", ""},
                             {"MARKER", marker},
                             {"FROM", from},
                             {"FOR", "1"},
                             {"AT", from},
                             {"NAME", "Album " + from},
                             {"ID", "100663297"},
                             {"ARTIST", "Far"},
                             {"GENRE", "G"}});
        }
        // Every other request falls through to the shared server's responder.
        server(t, req);
    });
    CacheRef<BrowseCacheArtMedia> c(bg()->createArtistMedia("Far"));
    int n = 0;
    EXPECT_GT(c->getCount(n), 0);  // synchronising
    settle();
    // The count is the FIND's FOR value, 1000.
    EXPECT_EQ(count(*c), 1000);
    EXPECT_EQ(current(*c), "Album 2147483600");
    c->setLast();
    // The last entry is at 2147483600 + 1000 - 1 = 2147484599, above INT_MAX (2147483647), so the
    // request must carry the full number.
    EXPECT_EQ(lastSent(), "SEARCH server <CACHE><LIST><MARKER>ARTISTMEDIA#1<FROM>2147484599<FOR>1<FIXED>");
    settle();
    EXPECT_EQ(current(*c), "Album 2147484599");
    c->listRange(990, 20);
    // Starting at entry 990 gives 2147483600 + 990 = 2147484590, and the 20 asked for are cut to
    // the 10 entries left.
    EXPECT_EQ(lastSent(), "SEARCH server <CACHE><LIST><MARKER>ARTISTMEDIA#1<FROM>2147484590<FOR>10<FIXED>");
}

TEST_F(BrowseCacheImplTest, RangeListing) {
    server_.setList("MEDIA", albums(12));
    // The server's page size is 4, fewer than the seven entries asked for below, yet the
    // completion reports all seven in one line.
    server_.setPageSize(4);
    start();
    CacheRef<BrowseCacheAlbums> c = readyAlbums();
    struct Row {
        const char* name;
        int from, count;
        bool accepted;
    } refused[] = {
        {"from at the end", 12, 1, false},
        {"from negative", -1, 3, false},
        {"count negative", 2, -3, false},
        {"count zero", 2, 0, false},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        // Each refused range answers -1 inside the call; a start equal to the count, 12, is
        // already past the end.
        EXPECT_EQ(c->listRange(row.from, row.count), -1);
    }
    EXPECT_EQ(transport_.numSent(), 0u);
    const int id = c->listRange(5, INT_MAX);  // clamped to the 7 entries left, without wrapping
    ASSERT_GT(id, 0);
    // FROM is one-based, so index 5 is sent as 6, and the count is cut to 12 - 5 = 7.
    EXPECT_EQ(lastSent(), "SEARCH server <CACHE><LIST><MARKER>MEDIA#1<FROM>6<FOR>7");
    settle();
    EXPECT_EQ(cb_.take(), (Lines{"range " + std::to_string(id) + " 7 <OK>"}));
    const std::vector<BrowseItem> entries = cb_.rangeEntries();
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries.front().name, "Album 6");
    EXPECT_EQ(entries.back().name, "Album 12");
    EXPECT_EQ(index(*c), 0);  // the cursor did not move
}

}  // namespace
