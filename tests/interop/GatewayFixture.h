// Fixtures for a Gateway over a real TCP connection to a simulated server: a listener that records
// the start-up, configuration and power-mode calls and lets the test thread wait for them with a
// bound, and a test fixture that connects, attaches and tears down as the application does.
// Listener calls run on the transport's receive thread; the waits run on the test thread.
#pragma once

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
#include "TcpRcTransport.h"

namespace interop {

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

// The base of the recording listeners: replies stored under one lock by the receive thread, and
// waited for by command id on the test thread.
class ReplyLog {
  protected:
    template <typename Reply>
    void add(std::vector<Reply>& replies, Reply reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies.push_back(std::move(reply));
        changed_.notify_all();
    }
    // The reply to cmdId, waited for up to ms; cmdId -1 in the result when none came.
    template <typename Reply>
    Reply waitFor(const std::vector<Reply>& replies, int cmdId, int ms = kWaitMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        Reply found;
        changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (const Reply& r : replies)
                if (r.cmdId == cmdId) return found = r, true;
            return false;
        });
        return found;
    }

    std::mutex mutex_;                 // guards the derived class's records
    std::condition_variable changed_;  // notified on every record
};

// Records the calls the application's connection relies on; waited on from the test thread.
class Listener final : public GatewayCB, public ConfigGWCB, private ReplyLog {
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
        add(modes_, ModeReply{cmdId, mode, result});
    }
    void GCB_ack_set_power_mode(int cmdId, GWCmdResult result) override {
        add(modes_, ModeReply{cmdId, -1, result});
    }
    void CGCB_ack_read_item(int cmdId, int destType, int /*destIdx*/, const GWCmdResult& result,
                            const std::string& category, const std::string& item,
                            const std::string& value) override {
        add(items_, ItemReply{cmdId, destType, result, category, item, value});
    }

    // True when GCB_ready came within ms.
    bool waitReady(int ms = kWaitMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ready_; });
    }
    // The configuration reply to cmdId, waited for; cmdId -1 in the result when none came.
    ItemReply item(int cmdId) { return waitFor(items_, cmdId); }
    // The power-mode reply to cmdId, waited for.
    ModeReply mode(int cmdId, int ms = kWaitMs) { return waitFor(modes_, cmdId, ms); }
    bool haveServer() {
        std::lock_guard<std::mutex> lock(mutex_);
        return haveServer_;
    }
    int drives() {
        std::lock_guard<std::mutex> lock(mutex_);
        return drives_;
    }

  private:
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
    void connect(orvosim::SimLibrary lib, orvosim::FaultPlan faults = orvosim::FaultPlan(),
                 orvosim::SimOptions options = orvosim::SimOptions()) {
        sim_ = startSim(std::move(lib), faults, options);
        ASSERT_TRUE(sim_);
        listener_ = std::make_unique<Listener>();
        transport_ = std::make_unique<TcpRcTransport>();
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

    std::unique_ptr<Listener> listener_;         // made by connect()
    std::unique_ptr<TcpRcTransport> transport_;  // made by connect()
    std::unique_ptr<Gateway> gateway_;
    std::unique_ptr<orvosim::SimServer> sim_;
};

}  // namespace interop
