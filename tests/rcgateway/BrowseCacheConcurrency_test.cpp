// Browse caches across two threads: the test thread starts every cache's load while the delivering
// thread completes the loads before it, then server updates invalidate the caches on the delivering
// thread, where their listener drops the last reference from inside the update.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "BrowseCacheAlbumTracks.h"
#include "BrowseCacheAlbums.h"
#include "BrowseGateway.h"
#include "CacheTestServer.h"
#include "Gateway.h"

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

}  // namespace
