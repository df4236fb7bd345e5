// RecordGatewayTest: a started Gateway with two CD drives over a FakeTransport that answers only the
// start-up exchange, with a recording listener on drive 2 and helpers to answer the requests sent
// and to deliver updates. For the record-gateway tests; test thread only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BrowseTestServer.h"
#include "FakeTransport.h"
#include "Gateway.h"
#include "RecordGateway.h"
#include "RecordingRecordGWCB.h"

using Params = std::vector<TestParam>;
using Strings = std::vector<std::string>;

// A started Gateway with two CD drives over a FakeTransport that answers only the start-up
// exchange; the recording listener is registered with drive 2, whose requests the tests send.
class RecordGatewayTest : public ::testing::Test {
  protected:
    void start(const std::string& version = "01.04") {
        gw_.reset();
        gw_.reset(new Gateway(kTestGatewayName, &gcb_));
        TestServer server;
        server.drives = 2;
        server.version = version;
        ASSERT_TRUE(runStartup(*gw_, transport_, gcb_, server, false, true, false));
        transport_.setResponder(nullptr);
        rg()->set_listener(&rcb_);
        rcb_.calls.clear();
        transport_.clearSent();
    }
    void SetUp() override { start(); }

    RecordGateway* rg() { return gw_->getRG(2); }
    // Every request sent since the last clear, described and joined by " | ".
    // An undecodable request fails the test.
    std::string requests() const {
        std::string s;
        for (const std::string& r : sentFrom(transport_, 0)) s += (s.empty() ? "" : " | ") + r;
        return s;
    }
    // Answers the last request with an OK carrying params, or with a failure of kind, and delivers.
    void answerLast(const Params& params) { ::answerLast(transport_, params); }
    void failLast(const std::string& kind = "ERROR", const std::string& message = "07 no disc") {
        ::failLast(transport_, kind, message);
    }
    // Delivers an UPDATE from the server.
    void update(const Params& params) { deliverUpdate(transport_, params); }
    // Puts an audio disc in drive 2 through a STATUS CD answer and forgets the calls and requests.
    void loadDisc(const std::string& id = "1234") {
        rg()->enquire_CD();
        answerLast({{"CD", "2"}, {"AUDIO", "12"}, {"ID", id}, {"INFO", "STOPPED"}});
        rcb_.calls.clear();
        transport_.clearSent();
    }

    FakeTransport transport_;  // declared first: the gateway detaches from it when destroyed
    RecordingGatewayCB gcb_;
    RecordingRecordGWCB rcb_;
    std::unique_ptr<Gateway> gw_;
};
