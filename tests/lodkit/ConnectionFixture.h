// Fixtures for the server-connection tests: a simulated server on a free address of 127.0.6.x, the
// application's settings shortened for the test and restored afterwards, readers of what the
// server was asked, and an abort token lent to a connection for a scope. Used from the test thread.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "LibraryGenerator.h"
#include "SimFixture.h"
#include "connection/CGatewayConnection.h"
#include "output/CAbortToken.h"
#include "program/LKMessageBases.h"
#include "settings/CLKSettings.h"

// Lends connection a token that asks source while it lives; the connection reads none afterwards.
class LentAbort {
  public:
    LentAbort(CGatewayConnection& connection, std::function<bool()> source)
        : connection_(connection), token_(std::move(source)) {
        connection_.SetAbortToken(&token_);
    }
    ~LentAbort() { connection_.SetAbortToken(nullptr); }
    LentAbort(const LentAbort&) = delete;
    LentAbort& operator=(const LentAbort&) = delete;

  private:
    CGatewayConnection& connection_;
    CAbortToken token_;
};

class ConnectionTest : public ::testing::Test {
  protected:
    static constexpr int kLoopbackRange = 6;  // this program's servers listen on 127.0.6.x
    static constexpr unsigned kRequestWaitMs =
        5000;  // bounds every wait; tests that want a time-out shorten it

    ConnectionTest() {
        InitMessageBases();
        CGatewayConnection::SetRequiredVersion(1, 2, 4, 0);
        CLKSettings& s = CLKSettings::Get();
        s.requestWaitMs = kRequestWaitMs;
        s.standbyLimitMs = 5000;
        s.wakeSleepMs = 0;
        s.receivePauseMs = 20;
    }
    ~ConnectionTest() override {
        connection_.Disconnect();
        if (sim_) sim_->stop();
        CLKSettings::Get() = CLKSettings();
    }

    // Starts the server, or fails the test.
    void Serve(orvosim::SimLibrary lib = Library(), orvosim::FaultPlan faults = orvosim::FaultPlan(),
               orvosim::SimOptions options = orvosim::SimOptions()) {
        sim_ = simfixture::startSim(kLoopbackRange, std::move(lib), std::move(faults), std::move(options));
        ASSERT_TRUE(sim_);
    }
    static orvosim::SimLibrary Library() { return orvosim::generateLibrary({2, 2, 16}); }
    // A fault plan of these rules, each of which must fit its kind.
    static orvosim::FaultPlan Faults(std::initializer_list<orvosim::FaultRule> rules, int standbyPolls = -1) {
        orvosim::FaultPlan plan;
        for (const orvosim::FaultRule& r : rules) EXPECT_TRUE(plan.add(r));
        plan.standbyPolls = standbyPolls;
        return plan;
    }
    const std::string& Host() const { return sim_->options().address; }

    // The remote-control requests the server saw, as "WORD TAG=value ...".
    std::vector<std::string> Requests() const {
        std::vector<std::string> texts;
        for (const orvosim::TranscriptEntry& e : sim_->transcript()) {
            if (e.channel == orvosim::Channel::RemoteControl && e.word[0] != '<')
                texts.push_back(e.text().substr(3));
        }
        return texts;
    }
    // How many of the requests were exactly text.
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& r : Requests()) n += r == text;
        return n;
    }

    // A fresh connection in place of the one before, which disconnects as it goes: a server lost on
    // that one (a wait timed out) is not lost on this one, as for the next run. connection_ names
    // the new one.
    void Renew() {
        connection_.~CGatewayConnection();
        new (&connection_) CGatewayConnection();
    }

    std::unique_ptr<orvosim::SimServer> sim_;  // outlives the connection
    CGatewayConnection connection_;
};
