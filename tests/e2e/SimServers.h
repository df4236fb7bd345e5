// The base of the end-to-end fixtures: simulated servers started on free addresses of 127.0.7.x and
// stopped with the test, and fault plans that must be accepted as written. Used from the test
// thread.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>

#include "SimFixture.h"

class SimServersTest : public ::testing::Test {
  protected:
    static constexpr int kLoopbackRange = 7;  // this program's servers listen on 127.0.7.x

    // Starts a server with lib, or fails the test (then null).
    orvosim::SimServer* Serve(orvosim::SimLibrary lib, orvosim::FaultPlan faults = orvosim::FaultPlan(),
                              orvosim::SimOptions options = orvosim::SimOptions()) {
        return servers_.start(std::move(lib), std::move(faults), std::move(options));
    }
    // How many requests of one kind (their word in the transcript: "AddTrackRequest") server saw.
    static int Asked(const orvosim::SimServer& server, const std::string& word) {
        int n = 0;
        for (const orvosim::TranscriptEntry& e : server.transcript()) n += e.word == word;
        return n;
    }
    // Whether the upload of track n (from 1) has begun and stalled on server, which then holds one
    // album of n - 1 tracks: a stall drops the track the server began for the upload.
    static bool StalledAtUpload(const orvosim::SimServer& server, int n) {
        if (Asked(server, "AddTrackRequest") != n) return false;
        const orvosim::SimLibrary held = server.library();
        return held.albums.size() == 1 && held.albums[0].tracks.size() == static_cast<std::size_t>(n - 1);
    }
    // A fault plan of these rules, each of which must fit its kind.
    static orvosim::FaultPlan Faults(std::initializer_list<orvosim::FaultRule> rules) {
        orvosim::FaultPlan plan;
        for (const orvosim::FaultRule& rule : rules) EXPECT_TRUE(plan.add(rule));
        return plan;
    }

    simfixture::ServerList servers_{kLoopbackRange};
};
