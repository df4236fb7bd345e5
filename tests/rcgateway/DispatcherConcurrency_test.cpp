// Sends and acknowledgements on two threads at once: the main thread sends commands while the
// receive thread delivers their acknowledgements and sends follow-up commands from some of the
// completions. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CmdGateway.h"
#include "FakeTransport.h"
#include "GWLog.h"
#include "Gateway.h"
#include "RcCmdSimpleCB.h"

namespace {

using Clock = std::chrono::steady_clock;

class CountedPing : public RcCmdSimpleCB {
  public:
    explicit CountedPing(std::atomic<int>* destroyed)
        : RcCmdSimpleCB("PING", "server", false), destroyed_(destroyed) {}
    ~CountedPing() override { ++*destroyed_; }

  private:
    std::atomic<int>* destroyed_;
};

class Dispatch {
  public:
    explicit Dispatch(CmdGateway* cg) : cg_(cg) {}

    void send() {
        CountedPing* cmd = new CountedPing(&destroyed);
        cmd->setCallback(MakeCallBack(this, &Dispatch::done));
        cmd->setId(cg_->nextCmdId());
        ++sent;
        cg_->SendPkt(cmd);
    }
    // Every fifth completion sends a follow-up from the receive thread.
    // The follow-up is counted as sent before this completion counts, so that sent never equals
    // completed while work is outstanding.
    void done(RcCmdSimpleCB* cmd, GWCmdResult&) {
        if (cmd->id() % 5 == 0 && followUps < kMaxFollowUps) {
            ++followUps;
            send();
        }
        ++completed;
    }

    static constexpr int kMaxFollowUps = 300;
    std::atomic<int> sent{0};
    std::atomic<int> completed{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> followUps{0};

  private:
    CmdGateway* cg_;
};

TEST(DispatcherConcurrency, SendsAndAcknowledgementsOnTwoThreads) {
    const int kCommands = 2000;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    FakeTransport transport;
    Gateway gateway(kTestGatewayName, nullptr);
    CmdGateway* cg = gateway.getCmdGateway();
    cg->setConnection(&transport);
    transport.setResponder([](FakeTransport& t, const Packet& req) {
        t.inject(ackText(req.GetOutSeqChar(), "OK", {{"PING", ""}}));
    });
    Dispatch dispatch(cg);
    // ACE_Singleton creates the logger with an unsynchronised double check: create it before a
    // second thread can log (Gateway::GetDests logs before any reply can arrive).
    GWLogSingleton::instance();

    std::atomic<bool> stop{false};
    std::thread receiver([&] {
        while (!stop && Clock::now() < deadline) {
            if (!transport.deliverOne()) std::this_thread::yield();
        }
    });
    for (int i = 0; i < kCommands && Clock::now() < deadline; ++i) {
        // Keep well below the 62 sequence characters so that no command is evicted.
        while (dispatch.sent - dispatch.completed > 30 && Clock::now() < deadline) std::this_thread::yield();
        dispatch.send();
    }
    while (dispatch.completed < dispatch.sent && Clock::now() < deadline) std::this_thread::yield();
    stop = true;
    receiver.join();
    cg->clearConnection();

    EXPECT_EQ(kCommands + dispatch.followUps, dispatch.sent.load());
    EXPECT_EQ(dispatch.sent.load(), dispatch.completed.load());
    EXPECT_EQ(dispatch.sent.load(), dispatch.destroyed.load());
    EXPECT_EQ(0, cg->numRegistered());
    EXPECT_GT(dispatch.followUps.load(), 0);
}

}  // namespace
