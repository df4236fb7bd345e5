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
    std::string requests() const {
        std::string s;
        for (size_t i = 0; i < transport_.numSent(); ++i)
            s += (i ? " | " : "") + describe(*transport_.sentPacket(i));
        return s;
    }
    // Answers the last request with an OK carrying params, or with a failure of kind, and delivers.
    void answerLast(const Params& params) {
        std::unique_ptr<Packet> p = transport_.lastSent();
        ASSERT_TRUE(p);
        answerOK(transport_, *p, params);
        transport_.deliverAll();
    }
    void failLast(const std::string& kind = "ERROR", const std::string& message = "07 no disc") {
        std::unique_ptr<Packet> p = transport_.lastSent();
        ASSERT_TRUE(p);
        transport_.inject(ackFailText(p->GetOutSeqChar(), kind, message));
        transport_.deliverAll();
    }
    // Delivers an UPDATE from the server.
    void update(const Params& params) {
        transport_.inject(packetText("UPDATE", params));
        transport_.deliverAll();
    }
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
