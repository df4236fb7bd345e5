// Listings whose follow-up pages are sent from the delivering thread while the test thread is
// still sending: command and composite references are taken on one thread and dropped on the other.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "BrowseGatewayFixture.h"

namespace {

class BrowseConcurrency : public BrowseGatewayFixture {};

TEST_F(BrowseConcurrency, PagedListingsAcrossTwoThreads) {
    // 8 album listings of an open and 5 pages and 8 one-page track listings: 56 sends after the
    // start-up's 3, fewer than the 62 sequence characters. With more, the cycle can come round to a
    // command still waiting (its sender preempted before it sends, say) and evict it, as the
    // dispatcher is meant to, and that listing never completes.
    BrowseTestServer server = BrowseTestServer::generated(25, 4);
    server.pageSize = 5;
    startWith(server);
    const int kListings = 8;
    std::atomic<bool> sending{true};
    std::thread receiver([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            transport_.deliverAll();
            if (!sending && cb_.calls.size() == 2 * kListings) break;
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < kListings; ++i) {
        bg()->doCacheListMedia("", false, 1, 999999);
        bg()->searchMediaTracks(100 * (i + 1), 1, 999, true);
    }
    sending = false;
    receiver.join();
    const auto lists = cb_.of("list_media");
    const auto tracks = cb_.of("media_tracks");
    ASSERT_EQ(lists.size(), static_cast<size_t>(kListings));
    ASSERT_EQ(tracks.size(), static_cast<size_t>(kListings));
    for (const auto& c : lists) EXPECT_EQ(c.entries.size(), 25u);
    for (const auto& c : tracks) EXPECT_EQ(c.entries.size(), 4u);
}

// The caller's thread switches track-database updates on and off while the receive thread hands
// updates in: the wanted flag is shared by the two (ThreadSanitizer reports it if it is not atomic).
TEST_F(BrowseConcurrency, TrackDBUpdatesSwitchedWhileUpdatesArrive) {
    startSilent();
    Packet pkt;
    ASSERT_TRUE(pkt.AddParam("TRACKDB", ""));
    pkt.AddParam("INFO", "ALTER");
    const int kRounds = 200;
    std::atomic<bool> switching{true};
    std::thread receiver([&] {
        int handed = 0;
        while (switching || handed < kRounds) {
            EXPECT_TRUE(bg()->HandleUpdate(pkt, 5, TDBU_ALTER, 4, 9, 0, 0, 0));
            ++handed;
        }
    });
    for (int i = 0; i < kRounds; ++i) bg()->setTrackDBUpdates(i % 2 == 0, 0);
    bg()->setTrackDBUpdates(true, 0);
    switching = false;
    receiver.join();
    EXPECT_TRUE(bg()->trackDBUpdatesWanted());
    const size_t before = cb_.of("trackdb_update").size();
    EXPECT_TRUE(bg()->HandleUpdate(pkt, 5, TDBU_ALTER, 4, 9, 0, 0, 0));
    EXPECT_EQ(before + 1, cb_.of("trackdb_update").size());
}

}  // namespace
