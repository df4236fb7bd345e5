#include "connection/CGatewayThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CmdGateway.h"
#include "Gateway.h"
#include "RcConnection.h"
#include "settings/CLKSettings.h"

namespace {

// A connection whose peer has gone: every read returns 0 at once.
class ClosedPeer : public RcConnection {
  public:
    int sockReadable() override {
        ++reads;
        return 0;
    }
    bool send(const std::string&) override { return false; }
    std::atomic<int> reads{0};
};

// Waits until `peer` has been read more than `count` times; false when that has not come in 10 s
// (a thread that is not reading).
bool ReadsPass(const ClosedPeer& peer, int count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (peer.reads <= count) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class CGatewayThreadTest : public ::testing::Test {
  protected:
    CGatewayThreadTest() { gateway_.getCmdGateway()->setConnection(&peer_); }
    ~CGatewayThreadTest() override {
        thread_.Run(nullptr);
        gateway_.getCmdGateway()->clearConnection();
        CLKSettings::Get() = CLKSettings();
    }
    ClosedPeer peer_;
    Gateway gateway_{"GatewayConnection", nullptr};
    CGatewayThread thread_;
};

TEST_F(CGatewayThreadTest, PausesAfterAReadThatGotNothing) {
    CLKSettings::Get().receivePauseMs = 100;
    thread_.Run(&gateway_);
    EXPECT_TRUE(ReadsPass(peer_, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    thread_.Run(nullptr);
    EXPECT_LE(peer_.reads.load(), 10);  // a spinning loop reads millions of times
}

TEST_F(CGatewayThreadTest, StopsAtOnceDuringThePause) {
    CLKSettings::Get().receivePauseMs = 600000;
    thread_.Run(&gateway_);
    EXPECT_TRUE(ReadsPass(peer_, 0));  // then in the pause
    auto start = std::chrono::steady_clock::now();
    thread_.Run(nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));  // not the pause's end
    EXPECT_FALSE(thread_.Running());
    EXPECT_EQ(peer_.reads.load(), 1);
}

TEST_F(CGatewayThreadTest, StopWithoutAThreadDoesNothingAndRestarts) {
    thread_.Run(nullptr);
    EXPECT_FALSE(thread_.Running());
    CLKSettings::Get().receivePauseMs = 10;
    for (int round = 0; round < 3; ++round) {  // a stop never leaves the event set for the next run
        int before = peer_.reads;
        thread_.Run(&gateway_);
        EXPECT_TRUE(ReadsPass(peer_, before));
        thread_.Run(nullptr);
    }
}

}  // namespace
