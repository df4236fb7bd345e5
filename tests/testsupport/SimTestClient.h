// Test fixtures for the simulated server: a blocking loopback client with bounded waits, helpers
// that speak both protocols through it, and a server starter that finds a free address of its own
// in 127.0.2.1-254 so that test processes can run in parallel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FaultPlan.h"
#include "PmWire.h"
#include "SimLibrary.h"
#include "SimOptions.h"
#include "SimPacket.h"
#include "SimServer.h"

namespace simtest {

constexpr int kWaitMs = 5000;  // bound of every wait on the server

// One TCP connection to a server port. Every read gives up after kWaitMs.
class TestClient : public orvosim::ByteSource {
  public:
    TestClient() = default;
    ~TestClient() override;
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    // 0 on success, else the errno of the failed connect.
    int connect(const std::string& address, uint16_t port);
    bool send(const std::string& bytes);
    bool readExact(void* buffer, size_t n) override;
    std::string readExact(size_t n);
    // One remote-control line up to and including its LF; empty on a time-out or end of stream.
    std::string readLine();
    // Reads whatever arrives in one receive (the greeting).
    std::string readSome();
    // True when the server closes (or resets) the connection within kWaitMs.
    bool waitClosed();
    // True when nothing arrives for ms milliseconds and the connection stays open.
    bool quietFor(int ms);
    void close();
    // Closes with a reset (RST) instead of an orderly shutdown.
    void reset();

  private:
    bool waitReadable(int ms);
    int fd_ = -1;  // the connection
};

// Starts a server with the given library, faults and options on a free address of 127.0.2.1-254,
// or fails the test.
std::unique_ptr<orvosim::SimServer> startSim(orvosim::SimLibrary lib,
                                             orvosim::FaultPlan faults = orvosim::FaultPlan(),
                                             orvosim::SimOptions options = orvosim::SimOptions());

// A request as the client library sends it: from "GatewayConnection" to "server".
orvosim::SimPacket request(const std::string& cmd, std::vector<orvosim::SimParam> params, char seq = 'A');
// Sends a request and reads and decodes its reply; the reply's cmd is empty when none came or it did
// not decode.
orvosim::SimPacket exchange(TestClient& client, const orvosim::SimPacket& req);
// Opens the album cache and returns its marker; empty on failure.
std::string openAlbumCache(TestClient& client);
// Lists a whole album cache the way the client library pages it, checking each page's shape; the
// entries' parameters (five per album) in order. *pages counts the requests.
std::vector<orvosim::SimParam> listCache(TestClient& client, const std::string& marker, size_t* pages);
// Tags and values of a reply as "TAG=value" texts, for compact expectations.
std::vector<std::string> paramTexts(const orvosim::SimPacket& p);

// A player message built the way the client builds it (revision 2, sequence 0).
orvosim::PmWriter message(uint8_t type, uint8_t rev = 2);

// A small library: two albums of three tracks; the second album has no CDDB id and its second track
// no media.
orvosim::SimLibrary smallLibrary();

}  // namespace simtest
