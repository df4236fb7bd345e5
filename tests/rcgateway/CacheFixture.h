// CacheFixture: a started Gateway with browsing and one playout zone "Z1" over an
// InlineReplyTransport answered by a CacheTestServer, with a CacheRecorder as the browse gateway's
// current listener (so every cache made by a factory reports to it). For the browse-cache tests;
// the test thread drives it (the transport's inline replies run on short-lived helper threads).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BrowseCacheIter.h"
#include "BrowseGateway.h"
#include "CacheTestServer.h"
#include "Gateway.h"
#include "PlayoutGateway.h"

// Holds one reference on a cache and releases it when it goes.
struct ReleaseCache {
    void operator()(GW_rctr* cache) const { cache->Release(); }
};
template <typename Cache>
using CacheRef = std::unique_ptr<Cache, ReleaseCache>;

class CacheFixture : public ::testing::Test {
  public:
    // Starts a session against server_ (set it up first); the server answers every request.
    void start(const std::string& version = "01.04") {
        server_.base().version = version;
        server_.base().zones = {"Z1"};
        gw_.reset(new Gateway(kTestGatewayName, &gcb_));
        ASSERT_TRUE(runStartup(*gw_, transport_, gcb_, server_.base(), true, false, true));
        transport_.setResponder(server_.responder());
        bg()->setCallback(&cb_);
        transport_.clearSent();
    }
    // A library of n albums "Album k" (id 0x6000000 + k) by "Artist k%3", genre "Genre".
    static std::vector<CacheRow> albums(int n) {
        std::vector<CacheRow> rows;
        for (int k = 1; k <= n; ++k)
            rows.push_back(
                {"Album " + std::to_string(k), 0x6000000u + k, "Artist " + std::to_string(k % 3), "Genre"});
        return rows;
    }
    // Rows named by the given names, with ids base + position.
    static std::vector<CacheRow> named(const std::vector<std::string>& names, uint32_t base) {
        std::vector<CacheRow> rows;
        for (size_t i = 0; i < names.size(); ++i)
            rows.push_back({names[i], base + 1 + static_cast<uint32_t>(i), "", ""});
        return rows;
    }

    BrowseGateway* bg() { return gw_->getBrowseGateway(); }
    PlayoutGateway* zone() { return gw_->getPOZ(0); }
    // Delivers every queued reply, follow-ups included.
    void settle() { transport_.deliverAll(); }
    // The server stops answering by itself; answer(i) then queues the reply to request i.
    void hold() { transport_.setResponder(nullptr); }
    void answer(size_t i) { server_.answer(transport_, *transport_.sentPacket(i)); }
    // Queues an UPDATE packet from the server.
    void update(const std::vector<TestParam>& params) { transport_.inject(packetText("UPDATE", params)); }
    // The requests sent from index first on, as "CMD dest <TAG>value...".
    std::vector<std::string> sentFrom(size_t first) const { return ::sentFrom(transport_, first); }
    std::string lastSent() const { return lastSentText(transport_); }

    // A cursor's position, current entry's name ("<none>" without one) and count, read as the
    // application reads them.
    static int index(BrowseCacheIter& c) {
        int i = -1;
        EXPECT_EQ(c.getIndex(i), 0);
        return i;
    }
    static std::string current(BrowseCacheIter& c) {
        BrowseItem item;
        return c.getCurrent(item) == 0 ? item.name : "<none>";
    }
    static int count(BrowseCacheIter& c) {
        int n = -1;
        EXPECT_EQ(c.getCount(n), 0);
        return n;
    }
    // The recorder's lines: a completion of transaction tid, and a cache's list or current-entry
    // report ("what id").
    static std::string iter(int tid, const std::string& op, const std::string& outcome,
                            const std::string& r = "<OK>") {
        return "iter " + std::to_string(tid) + " " + op + " " + outcome + " " + r;
    }
    static std::string tag(const std::string& what, BrowseCacheIter& c) {
        return what + " " + std::to_string(c.getCacheId());
    }
    static std::string listed(BrowseCacheIter& c) { return tag("list", c); }
    static std::string moved(BrowseCacheIter& c) { return tag("current", c); }

    InlineReplyTransport transport_;  // declared first: the gateway detaches from it when destroyed
    RecordingGatewayCB gcb_;
    CacheRecorder cb_;
    CacheTestServer server_;
    std::unique_ptr<Gateway> gw_;
};
