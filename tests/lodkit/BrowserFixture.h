// Fixture for the music-library browser tests: a simulated server on 127.0.6.x, reached through a
// real CGatewayConnection initialised as the engines do, and readers of the player messages the
// server saw. Used from the test thread.
#pragma once

#include <string>
#include <vector>

#include "ConnectionFixture.h"
#include "ExceptionCode.h"
#include "connection/CBrowser.h"
#include "connection/CBrowserException.h"

class BrowserTest : public ConnectionTest {
  protected:
    // Serves lib and opens a fresh connection to it with its transfer connection, or fails the test.
    void Open(orvosim::SimLibrary lib = Library(), orvosim::FaultPlan faults = orvosim::FaultPlan(),
              orvosim::SimOptions options = orvosim::SimOptions()) {
        Serve(std::move(lib), std::move(faults), std::move(options));
        if (HasFatalFailure()) return;
        Reopen();
    }
    // Opens a fresh connection to the server served (the one before, and a server lost on it, go).
    void Reopen() {
        Renew();
        connection_.Connect(Host(), 6789, true);
        connection_.Initialise(false, false, true, true);
    }
    // Ends the connection and the server, for the next row of a table.
    void Close() {
        connection_.Disconnect();
        sim_->stop();
    }
    CBrowser& Browser() { return connection_.GetBrowser(); }

    // The player messages the server saw, in order; only those named word when it is not empty.
    std::vector<orvosim::TranscriptEntry> Messages(const std::string& word = "") const {
        std::vector<orvosim::TranscriptEntry> out;
        for (const orvosim::TranscriptEntry& e : sim_->transcript()) {
            if (e.channel == orvosim::Channel::PlayerMessages && e.word[0] != '<' &&
                (word.empty() || e.word == word))
                out.push_back(e);
        }
        return out;
    }
    // The type names of the player messages, in order.
    std::vector<std::string> MessageWords() const {
        std::vector<std::string> words;
        for (const orvosim::TranscriptEntry& e : Messages()) words.push_back(e.word);
        return words;
    }

    // The code of the CBrowserException f threw (0: none), its text in *text.
    template <typename F>
    static int Code(F f, std::string* text = nullptr) {
        return CodeOf<CBrowserException>(f, text);
    }
};
