// A started Gateway with browsing over a FakeTransport answered by a BrowseTestServer, and a
// recording listener registered with its BrowseGateway. For the browse tests; test thread only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BrowseGateway.h"
#include "BrowseTestServer.h"
#include "Gateway.h"

class BrowseGatewayFixture : public ::testing::Test {
  public:
    // Starts a fresh session against server; replaces any earlier one.
    void startWith(const BrowseTestServer& server) {
        gw_.reset();
        gw_.reset(new Gateway(kTestGatewayName, &gcb_));
        ASSERT_TRUE(runStartup(*gw_, transport_, gcb_, server.base, true, false, true));
        transport_.setResponder(server.responder());
        ASSERT_NE(bg(), nullptr);
        bg()->registerCB(&cb_);
        transport_.clearSent();
    }
    // A session whose server answers nothing but the start-up exchange.
    void startSilent(const std::string& version = "01.04") {
        BrowseTestServer s;
        s.base.version = version;
        startWith(s);
        transport_.setResponder(nullptr);
    }

    BrowseGateway* bg() { return gw_->getBrowseGateway(); }
    std::unique_ptr<Packet> sent(size_t i) { return transport_.sentPacket(i); }
    std::string lastRequest() const { return lastSentText(transport_); }
    // Answers the last request sent with an OK carrying params, or with an ERROR or WARNING
    // acknowledgement, and delivers everything queued.
    void answerLast(const std::vector<TestParam>& params) { ::answerLast(transport_, params); }
    void failLast(const std::string& kind, const std::string& message) {
        ::failLast(transport_, kind, message);
    }

    FakeTransport transport_;  // declared first: the gateway detaches from it when destroyed
    RecordingGatewayCB gcb_;
    RecordingBrowseGWCB cb_;
    std::unique_ptr<Gateway> gw_;
};
