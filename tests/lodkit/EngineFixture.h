// Fixtures for the importer and exporter tests: several simulated servers on free addresses of
// 127.0.6.x, a temporary media folder, the free-space seam cleared afterwards, a sink that keeps
// every message in order and can abort at a chosen one, and readers of what a server was asked.
// Used from the test thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConnectionFixture.h"
#include "Drive.h"
#include "ExceptionCode.h"
#include "FileSystem.h"
#include "RecordingSink.h"
#include "TempFolder.h"
#include "settings/CLKSettings.h"

// A RecordingSink that also keeps every message and registered password in one ordered list
// ("I text", "W text", "E text", "H password"), and reports the user's abort from the moment a
// message starting with abortAt has been sent, or abortAfterMs after it (so that the abort finds the
// work waiting), or from the abortAtEnd-th end of a progress line on (each track's transfer ends
// one, and nothing of the work asks about the abort between that and its next step).
class EngineSink : public RecordingSink {
  public:
    void Info(const std::string& text) override {
        Add('I', text);
        RecordingSink::Info(text);
    }
    void Warning(const std::string& text) override {
        Add('W', text);
        RecordingSink::Warning(text);
    }
    void Error(const std::string& text) override {
        Add('E', text);
        RecordingSink::Error(text);
    }
    void HidePassword(const std::string& password) override { lines.push_back("H " + password); }
    void Progress(const std::string& label, int percent) override {
        RecordingSink::Progress(label, percent);
        if (percent == kProgressLineEnd && ++ends_ == abortAtEnd) aborted = true;
    }
    bool IsAborted() override {
        if (!aborted && abortFrom && std::chrono::steady_clock::now() >= *abortFrom) aborted = true;
        return aborted || RecordingSink::IsAborted();
    }

    // The lines that start with prefix.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : lines) {
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        }
        return out;
    }
    // The position of the first line that is exactly line; lines.size() when there is none.
    size_t Find(const std::string& line) const {
        size_t i = 0;
        while (i < lines.size() && lines[i] != line) ++i;
        return i;
    }

    std::vector<std::string> lines;  // every message and password, in order
    std::string abortAt;             // empty: only RecordingSink's rule aborts
    int abortAfterMs = 0;            // how long after that message the abort comes
    int abortAtEnd = 0;              // the end of a progress line the abort comes at; 0: none
    bool aborted = false;            // set once the abort has come

  private:
    static constexpr int kProgressLineEnd = 101;  // the percent that ends a progress line

    void Add(char type, const std::string& text) {
        lines.push_back(std::string(1, type) + " " + text);
        if (abortAt.empty() || abortFrom || text.rfind(abortAt, 0) != 0) return;
        abortFrom = std::chrono::steady_clock::now() + std::chrono::milliseconds(abortAfterMs);
        if (abortAfterMs == 0) aborted = true;
    }
    std::optional<std::chrono::steady_clock::time_point> abortFrom;  // when the abort comes
    int ends_ = 0;                                                   // ends of progress lines so far
};

class EngineTest : public ConnectionTest {
  protected:
    EngineTest() { CLKSettings::Get().placeholderRetryPauseMs = 1; }
    ~EngineTest() override { platform::SetFreeSpaceFunction(nullptr); }

    // Starts a server with lib, or fails the test (then null).
    orvosim::SimServer* Start(orvosim::SimLibrary lib, orvosim::FaultPlan faults = orvosim::FaultPlan(),
                              orvosim::SimOptions options = orvosim::SimOptions()) {
        return servers_.start(std::move(lib), std::move(faults), std::move(options));
    }
    // Starts a server with lib (Start), or fails the test; its address, empty when it did not start.
    std::string Address(orvosim::SimLibrary lib, orvosim::FaultPlan faults = orvosim::FaultPlan(),
                        orvosim::SimOptions options = orvosim::SimOptions()) {
        orvosim::SimServer* server = Start(std::move(lib), std::move(faults), std::move(options));
        EXPECT_NE(server, nullptr);
        return server != nullptr ? server->options().address : std::string();
    }
    // An address of this test's own whose remote-control port refuses connections (its
    // player-message port keeps the address reserved for the test).
    std::string RefusingAddress() {
        orvosim::SimOptions options;
        options.listenRc = false;
        return Address(orvosim::SimLibrary(), orvosim::FaultPlan(), options);
    }

    // The requests of one kind a server saw: remote-control words ("DELETE") or player messages.
    static int Count(const orvosim::SimServer& server, const std::string& word) {
        int n = 0;
        for (const orvosim::TranscriptEntry& e : server.transcript()) n += e.word == word;
        return n;
    }
    // The bytes of the file at path, a path of either form.
    static std::string FileBytes(const std::string& path) {
        std::string host;
        if (!platform::ToHostPath(path, &host)) return "<no host path>";
        return TempFolder::Read(host);
    }
    static bool FileExists(const std::string& path) { return platform::PathExists(path); }
    // The album of lib titled title; null when there is none.
    static const orvosim::SimAlbum* Titled(const orvosim::SimLibrary& lib, const std::string& title) {
        for (const orvosim::SimAlbum& album : lib.albums) {
            if (album.title == title) return &album;
        }
        return nullptr;
    }

    TempFolder media_;  // the importer's media path
    simfixture::ServerList servers_{kLoopbackRange};
};
