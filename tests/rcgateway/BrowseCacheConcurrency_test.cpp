// Browse caches across two threads: the test thread starts every cache's load while the delivering
// thread completes the loads before it, then server updates invalidate the caches on the delivering
// thread, where their listener drops the last reference from inside the update; and plays whose
// replies complete on the delivering thread while the test thread moves the cursor and reads the
// play's result.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "BrowseCacheAlbumTracks.h"
#include "BrowseCacheAlbums.h"
#include "BrowseGateway.h"
#include "CacheTestServer.h"
#include "Gateway.h"
#include "PlayoutGateway.h"

namespace {

std::atomic<int> destroyed{0};

class CountedAlbums : public BrowseCacheAlbums {
  public:
    using BrowseCacheAlbums::BrowseCacheAlbums;
    ~CountedAlbums() override { ++destroyed; }
};

class CountedTracks : public BrowseCacheAlbumTracks {
  public:
    CountedTracks(Gateway* gw, uint32_t album)
        : BrowseCacheAlbumTracks(gw, album, false, "n", "a", "g", true) {}
    ~CountedTracks() override { ++destroyed; }
};

// Holds one reference on each cache and drops it when the server's update reaches the cache.
class ReleasingListener : public BrowseGWCB {
  public:
    void hold(int cacheId, GW_rctr* cache) {
        ++cache->refct;
        held_[cacheId] = cache;  // filled before the delivering thread starts; read-only after
    }
    void BGCB_ack_iter(int, int, int, const GWCmdResult&) override { bump(completions_); }
    void BGCB_cache_updated(uint32_t cacheId) override {
        held_.at(static_cast<int>(cacheId))->Release();
        bump(updates_);
    }
    // Waits up to 20 s for n calls of the kind; true when they came.
    bool waitCompletions(int n) { return wait(completions_, n); }
    int updates() {
        std::lock_guard<std::mutex> lock(mutex_);
        return updates_;
    }

  private:
    void bump(int& counter) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++counter;
        changed_.notify_all();
    }
    bool wait(int& counter, int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return counter >= n; });
    }

    std::map<int, GW_rctr*> held_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int completions_ = 0;
    int updates_ = 0;
};

TEST(BrowseCacheConcurrency, CachesReleasedByTheirListenerInsideServerUpdates) {
    const int kEach = 8;
    CacheTestServer server;
    std::vector<CacheRow> rows;
    for (int k = 1; k <= kEach; ++k) {
        rows.push_back({"Album " + std::to_string(k), 0x6000000u + k, "A", "G"});
        server.setTracks(0x6000000u + k, {{1, "t1", true}, {2, "t2", false}});
    }
    server.setList("MEDIA", rows);
    FakeTransport transport;
    RecordingGatewayCB gcb;
    Gateway gw(kTestGatewayName, &gcb);
    ASSERT_TRUE(runStartup(gw, transport, gcb, server.base(), true, false, true));
    transport.setResponder(server.responder());
    BrowseGateway* bg = gw.getBrowseGateway();
    bg->setTrackDBUpdates(true, 7);
    transport.deliverAll();

    destroyed = 0;
    ReleasingListener listener;
    std::vector<BrowseCacheIter*> caches;
    for (int k = 1; k <= kEach; ++k) {
        auto* albums = new CountedAlbums(&gw);
        auto* tracks = new CountedTracks(&gw, 0x6000000u + k);
        for (BrowseCacheIter* c :
             {static_cast<BrowseCacheIter*>(albums), static_cast<BrowseCacheIter*>(tracks)}) {
            ++c->refct;  // this thread's, as a factory gives it
            const int id = static_cast<int>(bg->nextCacheId());
            if (auto* impl = dynamic_cast<BrowseCacheImpl*>(c)) impl->setCacheId(id);
            if (auto* list = dynamic_cast<CacheBrowseTracks*>(c)) list->setCacheId(id);
            c->setCallback(&listener);
            listener.hold(id, c);
            caches.push_back(c);
        }
    }

    std::atomic<bool> stop{false};
    std::thread receiver([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stop && std::chrono::steady_clock::now() < deadline) {
            transport.deliverAll();
            std::this_thread::yield();
        }
    });
    // Each load starts here while the replies to the ones before complete on the other thread.
    for (BrowseCacheIter* c : caches) {
        int n;
        EXPECT_GT(c->getListType() == LT_MEDIA ? c->getCount(n) : c->resynch(), 0);
    }
    EXPECT_TRUE(listener.waitCompletions(2 * kEach));
    for (BrowseCacheIter* c : caches) c->Release();  // the listener's references remain
    EXPECT_EQ(destroyed, 0);

    transport.inject(packetText("UPDATE", {{"TRACKDB", ""}, {"INFO", "RESET"}}));
    transport.inject(packetText("UPDATE", {{"CACHE", ""}, {"MEDIA", ""}, {"CLOSE", ""}}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (destroyed < 2 * kEach && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    receiver.join();
    EXPECT_EQ(destroyed, 2 * kEach);
    EXPECT_EQ(listener.updates(), 2 * kEach);
}

// Delivers the transport's replies on a thread of its own while it lives, as a receive thread does.
class DeliveringThread {
  public:
    explicit DeliveringThread(FakeTransport& transport)
        : thread_([this, &transport] {
              while (!stop_) {
                  transport.deliverAll();
                  std::this_thread::yield();
              }
          }) {}
    ~DeliveringThread() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Waits up to 20 s until the recorder holds n lines.
bool waitLines(const CacheRecorder& recorder, size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (recorder.count() < n && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return recorder.count() >= n;
}

// A started gateway with one zone and the album list of five albums (each of two tracks) served.
struct PlaySession {
    PlaySession() {
        std::vector<CacheRow> rows;
        for (uint32_t k = 1; k <= 5; ++k) {
            rows.push_back({"Album " + std::to_string(k), 0x6000000u + k, "A", "G"});
            server.setTracks(0x6000000u + k, {{10 * k + 1, "t1", true}, {10 * k + 2, "t2", true}});
        }
        server.setList("MEDIA", rows);
        server.base().zones = {"Z1"};
        started = runStartup(gw, transport, gcb, server.base(), true, false, true);
        transport.setResponder(server.responder());
        gw.getBrowseGateway()->setCallback(&recorder);
    }
    CacheTestServer server;
    FakeTransport transport;  // declared before the gateway, which detaches from it when destroyed
    RecordingGatewayCB gcb;
    Gateway gw{kTestGatewayName, &gcb};
    // Plays the list's current entry on the zone and at once moves the cursor (forwards, then back
    // the next round), reading the play's result before and after the move; then waits for the
    // round's lines. False when a call was refused or the lines did not come.
    bool playThenMove(BrowseCacheIter& list, int round, size_t lines) {
        const size_t before = recorder.count();
        GWCmdResult r;
        if (list.play(gw.getPOZ(0), false) <= 0) return false;
        list.getLastResult(r);
        if (list.cursor(round % 2 ? BCI_BWD : BCI_FWD, 1) < 0) return false;
        list.getLastResult(r);
        return waitLines(recorder, before + lines);
    }

    CacheRecorder recorder;
    bool started = false;
};

// A play leaves the cursor ready while its SELECT runs, so the test thread moves it on at once and
// reads the play's result while the reply completes the play on the delivering thread. Each move
// still reports its own move, and no play reports one.
TEST(BrowseCacheConcurrency, APlayCompletingWhileAMoveStarts) {
    PlaySession s;
    ASSERT_TRUE(s.started);
    BrowseCacheAlbums* albums = s.gw.getBrowseGateway()->createAlbums();
    int n = 0;
    ASSERT_GT(albums->getCount(n), 0);
    s.transport.deliverAll();
    ASSERT_EQ(albums->getState(), BCI_Ready);
    const std::string moved = "current " + std::to_string(albums->getCacheId());
    s.recorder.take();
    {
        DeliveringThread receiver(s.transport);
        for (int round = 0; round < 200; ++round)
            ASSERT_TRUE(s.playThenMove(*albums, round, 3)) << round;  // two completions, one move
    }
    int moves = 0, plays = 0;
    std::string previous;
    for (const std::string& line : s.recorder.take()) {
        if (line == moved) {
            ++moves;
            const bool afterMove = previous.find(" FWD OK ") != std::string::npos ||
                                   previous.find(" BWD OK ") != std::string::npos;
            EXPECT_TRUE(afterMove) << "a move reported after " << previous;
        }
        if (line.find(" PLAY OK ") != std::string::npos) ++plays;
        previous = line;
    }
    EXPECT_EQ(moves, 200);
    EXPECT_EQ(plays, 200);
    albums->Release();
}

// The same for an album's track list, whose moves answer at once on the test thread.
TEST(BrowseCacheConcurrency, ATrackListPlayCompletingWhileTheCursorMoves) {
    PlaySession s;
    ASSERT_TRUE(s.started);
    BrowseCacheAlbumTracks* tracks =
        s.gw.getBrowseGateway()->createAlbumTracks(0x6000001, true, "Album 1", "A", "G", false);
    ASSERT_GT(tracks->resynch(), 0);
    s.transport.deliverAll();
    ASSERT_EQ(tracks->getState(), BCI_Ready);
    s.recorder.take();
    {
        DeliveringThread receiver(s.transport);
        for (int round = 0; round < 200; ++round)
            ASSERT_TRUE(s.playThenMove(*tracks, round, 2)) << round;  // the move, the play
    }
    GWCmdResult r;
    EXPECT_EQ(tracks->getLastResult(r), 1);
    tracks->Release();
}

// A delete's reply completes on the delivering thread while the test thread polls its result: the
// poll sees the delete done only together with that delete's own result, never an earlier one's.
// The replies alternate between a refusal that names its round and a success.
TEST(BrowseCacheConcurrency, ADeletePolledWhileItCompletesShowsItsOwnResult) {
    struct Row {
        const char* name;
        std::function<BrowseCacheIter*(BrowseGateway*)> create;
        uint32_t id;  // the entry deleted
    };
    const Row rows[] = {
        {"albums", [](BrowseGateway* bg) -> BrowseCacheIter* { return bg->createAlbums(); }, 0x6000002},
        {"an album's tracks",
         [](BrowseGateway* bg) -> BrowseCacheIter* {
             return bg->createAlbumTracks(0x6000001, true, "Album 1", "A", "G", false);
         },
         12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlaySession s;
        ASSERT_TRUE(s.started);
        BrowseCacheIter* list = row.create(s.gw.getBrowseGateway());
        int n = 0;
        ASSERT_GT(list->getListType() == LT_MEDIA ? list->getCount(n) : list->resynch(), 0);
        s.transport.deliverAll();
        ASSERT_EQ(list->getState(), BCI_Ready);
        {
            DeliveringThread receiver(s.transport);
            for (int round = 0; round < 300; ++round) {
                const bool refused = round % 2 == 1;
                const std::string text = "round " + std::to_string(round);
                if (refused) s.server.failNext("DELETE", "05 " + text);
                ASSERT_GT(list->deleteItem(row.id), 0);
                GWCmdResult r;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (list->delete_result(r) != 1 && std::chrono::steady_clock::now() < deadline) {
                }
                ASSERT_EQ(list->delete_result(r), 1) << round;
                if (refused) {
                    EXPECT_EQ(r.num, 5) << round;
                    EXPECT_NE(r.message.find(text), std::string::npos) << round << ": " << r.message;
                } else {
                    EXPECT_EQ(r.num, 0) << round << ": " << r.message;
                }
            }
        }
        list->Release();
    }
}

}  // namespace
