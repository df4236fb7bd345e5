// A Gateway over a real TCP connection to the simulated server's remote-control port: the start-up
// exchange, the configuration items the application reads, the power mode, and the server's faults.
// Replies are handled on the transport's receive thread; the test thread waits with a bound.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CmdGateway.h"
#include "ConfigGWCB.h"
#include "ConfigGateway.h"
#include "Gateway.h"
#include "GatewayCB.h"
#include "InteropSim.h"
#include "LibraryGenerator.h"
#include "RcText.h"
#include "TcpRcTransport.h"

namespace {

using orvosim::FaultAction;
using orvosim::FaultPlan;
using orvosim::RequestKind;

struct ItemReply {
    int cmdId = -1;
    int destType = 0;
    GWCmdResult result;
    std::string category, item, value;
};

struct ModeReply {
    int cmdId = -1;
    int mode = 0;
    GWCmdResult result;
};

// Records the calls the application's connection relies on; waited on from the test thread.
class Listener : public GatewayCB, public ConfigGWCB {
  public:
    void GCB_ready(bool haveServer, int numZones, int numDrives) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_ = true;
        haveServer_ = haveServer;
        zones_ = numZones;
        drives_ = numDrives;
        changed_.notify_all();
    }
    void GCB_ack_get_power_mode(int cmdId, int mode, GWCmdResult result) override {
        std::lock_guard<std::mutex> lock(mutex_);
        modes_.push_back({cmdId, mode, result});
        changed_.notify_all();
    }
    void GCB_ack_set_power_mode(int cmdId, GWCmdResult result) override {
        std::lock_guard<std::mutex> lock(mutex_);
        modes_.push_back({cmdId, -1, result});
        changed_.notify_all();
    }
    void CGCB_ack_read_item(int cmdId, int destType, int /*destIdx*/, const GWCmdResult& result,
                            const std::string& category, const std::string& item,
                            const std::string& value) override {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.push_back({cmdId, destType, result, category, item, value});
        changed_.notify_all();
    }

    // True when GCB_ready came within ms.
    bool waitReady(int ms = interop::kWaitMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ready_; });
    }
    // The configuration reply to cmdId, waited for; cmdId -1 in the result when none came.
    ItemReply item(int cmdId) { return waitFor(items_, cmdId); }
    // The power-mode reply to cmdId, waited for.
    ModeReply mode(int cmdId) { return waitFor(modes_, cmdId); }
    bool haveServer() {
        std::lock_guard<std::mutex> lock(mutex_);
        return haveServer_;
    }
    int drives() {
        std::lock_guard<std::mutex> lock(mutex_);
        return drives_;
    }

  private:
    template <typename Reply>
    Reply waitFor(const std::vector<Reply>& replies, int cmdId) {
        std::unique_lock<std::mutex> lock(mutex_);
        Reply found;
        changed_.wait_for(lock, std::chrono::milliseconds(interop::kWaitMs), [&] {
            for (const Reply& r : replies)
                if (r.cmdId == cmdId) return found = r, true;
            return false;
        });
        return found;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
    bool haveServer_ = false;
    int zones_ = -1;
    int drives_ = -1;
    std::vector<ItemReply> items_;
    std::vector<ModeReply> modes_;
};

class GatewayInterop : public ::testing::Test {
  protected:
    ~GatewayInterop() override { disconnect(); }

    // Starts the server, connects and attaches a gateway as the application does.
    void connect(orvosim::SimLibrary lib, FaultPlan faults = FaultPlan(),
                 orvosim::SimOptions options = orvosim::SimOptions()) {
        sim_ = interop::startSim(std::move(lib), faults, options);
        ASSERT_TRUE(sim_);
        listener_ = std::make_unique<Listener>();
        transport_ = std::make_unique<interop::TcpRcTransport>();
        ASSERT_EQ(0, transport_->connect(sim_->options().address));
        gateway_ = std::make_unique<Gateway>("GatewayConnection", listener_.get());
        gateway_->getCmdGateway()->setConnection(transport_.get());
        transport_->startReceiving();
    }
    // As the application closes: socket and receive thread first, then detach and delete.
    void disconnect() {
        if (transport_) transport_->stop();
        if (gateway_) gateway_->getCmdGateway()->clearConnection();
        gateway_.reset();
        if (sim_) sim_->stop();
    }
    // Runs the start-up exchange; true when GCB_ready came.
    bool startup() {
        gateway_->GetDests(false, true, true);
        return listener_->waitReady();
    }
    ItemReply readItem(const std::string& item) {
        gateway_->getConfigGateway()->listener = listener_.get();
        return listener_->item(gateway_->getConfigGateway()->ReadItem(2, 0, "Information", item));
    }
    int pollMode() { return listener_->mode(gateway_->PollPowerMode()).mode; }
    // The remote-control requests the server saw, as "WORD TAG1".
    std::vector<std::string> requests() const {
        std::vector<std::string> words;
        for (const auto& e : sim_->transcript()) {
            if (e.channel != orvosim::Channel::RemoteControl || e.word == "<connect>" || e.word == "<close>")
                continue;
            words.push_back(e.word + (e.fields.empty() ? "" : " " + e.fields[0].first));
        }
        return words;
    }

    std::unique_ptr<Listener> listener_;                  // made by connect()
    std::unique_ptr<interop::TcpRcTransport> transport_;  // made by connect()
    std::unique_ptr<Gateway> gateway_;
    std::unique_ptr<orvosim::SimServer> sim_;
};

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
    EXPECT_EQ(0, gateway_->getCmdGateway()->numRegistered());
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
        EXPECT_EQ(Gateway::GWINIT_SENTVERSION, gateway_->initState());
        disconnect();
    }
}

TEST_F(GatewayInterop, DroppedConnection) {
    FaultPlan plan;
    ASSERT_TRUE(plan.add({RequestKind::PowerPoll, FaultAction::Drop}));
    connect(orvosim::generateLibrary({1, 1, 1}), plan);
    ASSERT_TRUE(startup());
    EXPECT_EQ(-1, listener_->mode(gateway_->PollPowerMode()).cmdId);
    EXPECT_TRUE(transport_->peerClosed());
}

}  // namespace
