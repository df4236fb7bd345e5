// The player-message test fixture: a simulated server with a client connected to its player-message
// port past the greeting, and readers for what the server sends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PmSession.h"
#include "SimTestClient.h"

namespace simtest {

class PmFixture : public testing::Test {
  protected:
    static constexpr uint16_t kPmPort = 6732;

    void serve(orvosim::SimLibrary lib, orvosim::FaultPlan faults = orvosim::FaultPlan(),
               orvosim::SimOptions options = orvosim::SimOptions()) {
        server_ = startSim(std::move(lib), std::move(faults), options);
        ASSERT_TRUE(server_);
        ASSERT_EQ(client_.connect(server_->options().address, kPmPort), 0);
        ASSERT_EQ(client_.readSome(), orvosim::kPmGreeting);
    }
    // The next message's header.
    orvosim::PmHeader header() {
        orvosim::PmHeader h;
        EXPECT_TRUE(reader_.header(&h));
        return h;
    }
    // Sends a message and reads the answer's header.
    orvosim::PmHeader ask(const orvosim::PmWriter& m) {
        EXPECT_TRUE(client_.send(m.bytes()));
        return header();
    }
    uint32_t u32() {
        uint32_t v = 0;
        EXPECT_TRUE(reader_.u32(&v));
        return v;
    }
    std::string str() {
        std::string s;
        EXPECT_TRUE(reader_.str(&s));
        return s;
    }
    // The bytes of each FileData chunk that follows, until size bytes have arrived; a last entry
    // "<not a chunk>" or "<cut short>" tells that the stream stopped following.
    std::vector<std::string> chunks(uint32_t size) {
        std::vector<std::string> seen;
        for (size_t got = 0; got < size;) {
            orvosim::PmHeader h;
            if (!reader_.header(&h) || h.type != orvosim::pm::kFileData) {
                seen.push_back("<not a chunk>");
                break;
            }
            std::string bytes;
            if (!reader_.raw(u32(), &bytes)) {
                seen.push_back("<cut short>");
                break;
            }
            got += bytes.size();
            seen.push_back(std::move(bytes));
        }
        return seen;
    }
    // The chunks' bytes joined.
    std::string chunkData(uint32_t size) {
        std::string data;
        for (const std::string& c : chunks(size)) data += c;
        return data;
    }

    std::unique_ptr<orvosim::SimServer> server_;
    TestClient client_;
    orvosim::PmReader reader_{client_};
};

}  // namespace simtest
