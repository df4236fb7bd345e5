// A Gateway over a real TCP connection to the simulated server's remote-control port: the start-up
// exchange, the configuration items the application reads, the power mode, and the server's faults.
// Replies are handled on the transport's receive thread; the test thread waits with a bound.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GatewayFixture.h"
#include "RcText.h"

namespace {

using interop::GatewayInterop;
using interop::ItemReply;
using interop::ModeReply;
using orvosim::FaultAction;
using orvosim::FaultPlan;
using orvosim::RequestKind;

TEST_F(GatewayInterop, StartupConfigurationAndPowerMode) {
    orvosim::SimLibrary lib = orvosim::generateLibrary({1, 1, 1});
    // Characters the wire escapes, and a Windows-1252 byte.
    lib.serialNumber = "SN<1>#$%@~\\ \xE9\t";
    lib.cdDrives = 2;
    connect(lib);
    ASSERT_TRUE(startup());
    EXPECT_TRUE(listener_->haveServer());
    EXPECT_EQ(2, listener_->drives());
    EXPECT_EQ("01.04", toString(gateway_->serverVersion()));
    EXPECT_EQ(Gateway::GWINIT_READY, gateway_->initState());

    const ItemReply version = readItem("OrvoSoftwareVersion");
    EXPECT_EQ(GWCmdResult::OK, version.result.code);
    EXPECT_EQ(2, version.destType);
    EXPECT_EQ("Information", version.category);
    EXPECT_EQ("OrvoSoftwareVersion", version.item);
    EXPECT_EQ(lib.softwareVersion, version.value);
    const ItemReply serial = readItem("SerialNumber");
    EXPECT_EQ(GWCmdResult::OK, serial.result.code);
    EXPECT_EQ(lib.serialNumber, serial.value);

    EXPECT_EQ(1, pollMode());  // RUN

    EXPECT_EQ((std::vector<std::string>{"WHO DESTINATION", "STATUS DRIVES", "VERSION SUPPORT", "CONFIG READ",
                                        "CONFIG READ", "STATUS POWER"}),
              requests());
    // A command leaves the table just after its listener call: read the table once the receive
    // thread has ended.
    transport_->stop();
    EXPECT_EQ(0, gateway_->getCmdGateway()->numRegistered());
}

// Sends from the test thread while replies complete on the receive thread; also run under
// ThreadSanitizer.
class GatewayInteropConcurrency : public GatewayInterop {};

// Requests sent back to back, all 62 sequence characters in use at once and then reused: every
// reply finds its own request, whatever the way the stream is cut into reads on either side.
TEST_F(GatewayInteropConcurrency, PipelinedRequestsUseEverySequenceCharacter) {
    orvosim::SimLibrary lib = orvosim::generateLibrary({1, 1, 1});
    connect(lib);
    ASSERT_TRUE(startup());
    gateway_->getConfigGateway()->listener = listener_.get();
    // The last command leaves the table just after its listener call: wait for that before a
    // round, or the round's last send would find that slot busy and evict the round's first command.
    auto waitForEmptyTable = [this] {
        for (int waited = 0; gateway_->getCmdGateway()->numRegistered() != 0 && waited < interop::kWaitMs;
             waited += 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(0, gateway_->getCmdGateway()->numRegistered());
    };
    waitForEmptyTable();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::pair<int, std::string>> sent;
        for (int i = 0; i < 62; ++i) {
            const std::string item = i % 2 ? "SerialNumber" : "OrvoSoftwareVersion";
            sent.emplace_back(gateway_->getConfigGateway()->ReadItem(2, 0, "Information", item), item);
        }
        for (const auto& [id, item] : sent) {
            const ItemReply reply = listener_->item(id);
            ASSERT_EQ(id, reply.cmdId);
            EXPECT_EQ(item, reply.item);
            EXPECT_EQ(item == "SerialNumber" ? lib.serialNumber : lib.softwareVersion, reply.value);
        }
        waitForEmptyTable();
    }
}

// The client reads replies with no, one or two checksum bytes.
TEST_F(GatewayInterop, StartupWithEachChecksumCount) {
    for (int checksums : {0, 1, 2}) {
        SCOPED_TRACE(checksums);
        orvosim::SimOptions options;
        options.checksumBytes = checksums;
        connect(orvosim::generateLibrary({1, 1, 1}), FaultPlan(), options);
        EXPECT_TRUE(startup());
        EXPECT_EQ("01.04", toString(gateway_->serverVersion()));
        disconnect();
    }
}

// The longest reply the server sends is one the client takes: "#server#@GatewayConnection@$ACK$A",
// "<OK><CONFIG><READ>Information<ITEM>SerialNumber<HAS>" (85 characters) and a value of 937 written
// characters reach the 1022 that leave room for "~", four checksum digits and CR LF within 1029 bytes.
// One character more and the server answers with an error instead.
TEST_F(GatewayInterop, LongestReplyFitsTheReceiver) {
    struct Row {
        const char* name;
        std::string serial;
        bool fits;
    };
    const Row rows[] = {{"936 plain", std::string(936, 's'), true},
                        {"937 plain", std::string(937, 's'), true},
                        {"938 plain", std::string(938, 's'), false},
                        {"937 escaped", std::string(468, '<') + "s", true},
                        {"938 escaped", std::string(469, '<'), false},
                        {"936 as hex escapes", std::string(234, '\xE9'), true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        orvosim::SimLibrary lib = orvosim::generateLibrary({1, 1, 1});
        lib.serialNumber = row.serial;
        connect(lib);
        ASSERT_TRUE(startup());
        const ItemReply reply = readItem("SerialNumber");
        if (row.fits) {
            EXPECT_EQ(GWCmdResult::OK, reply.result.code);
            EXPECT_EQ(row.serial, reply.value);
        } else {
            EXPECT_EQ(GWCmdResult::ERROR, reply.result.code);
            EXPECT_EQ(3, reply.result.num);
        }
        disconnect();
    }
}

TEST_F(GatewayInterop, WakesFromStandby) {
    FaultPlan plan;
    plan.standbyPolls = 2;
    connect(orvosim::generateLibrary({1, 1, 1}), plan);
    ASSERT_TRUE(startup());
    EXPECT_EQ(2, pollMode());  // STANDBY
    const ModeReply set = listener_->mode(gateway_->SetPowerMode(1));
    EXPECT_EQ(GWCmdResult::OK, set.result.code);
    EXPECT_EQ(2, pollMode());
    EXPECT_EQ(2, pollMode());
    EXPECT_EQ(1, pollMode());
    const auto entries = sim_->transcript();
    bool sawRun = false;
    for (const auto& e : entries)
        if (e.word == "SYSTEM") sawRun = e.field("POWER").empty() && e.field("MODE") == "RUN";
    EXPECT_TRUE(sawRun);
}

TEST_F(GatewayInterop, ErrorAcknowledgementsReachTheListener) {
    FaultPlan plan;
    ASSERT_TRUE(plan.add({RequestKind::Who, FaultAction::Error}));
    ASSERT_TRUE(plan.add({RequestKind::ConfigRead, FaultAction::Error, 1, 1}));
    connect(orvosim::generateLibrary({1, 1, 1}), plan);
    // An ERROR to WHO does not stop the exchange: no server, but the drives and the version.
    ASSERT_TRUE(startup());
    EXPECT_FALSE(listener_->haveServer());
    EXPECT_EQ(1, listener_->drives());
    EXPECT_EQ(GWCmdResult::OK, readItem("OrvoSoftwareVersion").result.code);
    const ItemReply failed = readItem("SerialNumber");
    EXPECT_EQ(GWCmdResult::ERROR, failed.result.code);
    EXPECT_EQ(5, failed.result.num);
    EXPECT_EQ("05 Simulated failure", failed.result.message);
    EXPECT_EQ("Information", readItem("SerialNumber").category);
}

TEST_F(GatewayInterop, MalformedOrMissingReplyStopsTheExchange) {
    for (auto action : {FaultAction::Malformed, FaultAction::NoReply}) {
        SCOPED_TRACE(orvosim::faultActionName(action));
        FaultPlan plan;
        ASSERT_TRUE(plan.add({RequestKind::Version, action}));
        connect(orvosim::generateLibrary({1, 1, 1}), plan);
        gateway_->GetDests(false, true, true);
        EXPECT_FALSE(listener_->waitReady(300));
        transport_->stop();  // the gateway's state is read once its receive thread has ended
        EXPECT_EQ(Gateway::GWINIT_SENTVERSION, gateway_->initState());
        disconnect();
    }
}

TEST_F(GatewayInterop, DroppedConnection) {
    FaultPlan plan;
    ASSERT_TRUE(plan.add({RequestKind::PowerPoll, FaultAction::Drop}));
    connect(orvosim::generateLibrary({1, 1, 1}), plan);
    ASSERT_TRUE(startup());
    const int poll = gateway_->PollPowerMode();
    for (int waited = 0; !transport_->peerClosed() && waited < interop::kWaitMs; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(transport_->peerClosed());
    EXPECT_EQ(-1, listener_->mode(poll, 0).cmdId);
}

}  // namespace
