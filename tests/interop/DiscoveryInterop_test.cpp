// Server discovery and the single-server helpers against simulated servers that answer pings on the
// loopback interface: what ping finds, connecting to the only server, whole files both ways, and
// PlayerSession::connectToServer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ComsSettings.h"
#include "DebugException.h"
#include "Discovery.h"
#include "FileHelpers.h"
#include "InteropSim.h"
#include "LoopbackDiscovery.h"
#include "PlayerSession.h"
#include "TcpSocket.h"
#include "TempFolder.h"
#include "TransferController.h"
#include "WhatOf.h"

namespace {

using orvosim::Channel;

// Deterministic file contents.
std::string pattern(size_t size) {
    // The i / 251 term shifts the byte sequence every 251 bytes, so bytes 256 apart differ. For
    // example, i = 0 gives 0, while i = 256 gives (33536 + 1) & 0xFF = 1, so a chunk written at
    // the wrong offset shows up in the comparison.
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return out;
}

class DiscoveryInterop : public ::testing::Test {
  protected:
    // comsSettings() is shared by the whole program. The 2000 set here holds for every call in the
    // test, and the destructor puts back a default-constructed ComsSettings so that later tests
    // start from the defaults.
    DiscoveryInterop() { orvo::comsSettings().socketTimeoutMs = 2000; }
    ~DiscoveryInterop() override { orvo::comsSettings() = orvo::ComsSettings(); }
    // Stops each test at once when discovery_ is not held, since every test pings or connects
    // through it before anything else.
    void SetUp() override { ASSERT_TRUE(discovery_.held()); }

    // A server in 127.0.8.x that answers pings under `name` (or, with answers false, does not).
    std::unique_ptr<orvosim::SimServer> startServer(const std::string& name, bool answers = true,
                                                    orvosim::SimLibrary lib = orvosim::SimLibrary()) {
        // chunkSize 1000 is the size of the pieces the server sends, and range 8 puts these
        // servers in 127.0.8.x, apart from the 127.0.5.x default of interop::startSim.
        orvosim::SimOptions options;
        options.answerPings = answers;
        options.hostName = name;
        options.chunkSize = 1000;
        return interop::startSim(std::move(lib), orvosim::FaultPlan(), options, 8);
    }
    static std::vector<orvo::ServerInfo> at(const std::vector<orvo::ServerInfo>& found,
                                            const orvosim::SimServer& server) {
        // Matches on addressText alone, so a server that answered twice would give two entries
        // here, which the tests reject with their size check.
        std::vector<orvo::ServerInfo> matching;
        for (const orvo::ServerInfo& s : found)
            if (s.addressText == server.options().address) matching.push_back(s);
        return matching;
    }
    static std::vector<std::string> words(const orvosim::SimServer& server) {
        // Keeps the player-message words in transcript order, including the "<connect>" and
        // "<close>" markers, which the expected lists below rely on.
        std::vector<std::string> seen;
        for (const auto& e : server.transcript())
            if (e.channel == Channel::PlayerMessages) seen.push_back(e.word);
        return seen;
    }
    // Waits (bounded) until the server has ended its player-message connection.
    static void awaitClose(const orvosim::SimServer& server) {
        // Polls every 5 ms for up to interop::kWaitMs (5000), about 1000 checks. ADD_FAILURE does
        // not end the test, so the transcript comparison that follows still runs and shows what
        // was seen.
        for (int waited = 0; waited < interop::kWaitMs; waited += 5) {
            const std::vector<std::string> seen = words(server);
            if (!seen.empty() && seen.back() == "<close>") return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the server did not close the connection";
    }

    LoopbackDiscovery discovery_;  // first: held before any server answers
    TempFolder dir_;
    orvo::TransferController controller_{4, 2000};
};

// The silent server is started with answers false. It must still be listening yet be missing from
// what ping collects.
TEST_F(DiscoveryInterop, PingFindsEveryAnsweringServerWithItsAddressAndName) {
    auto first = startServer("orvo-first");
    auto second = startServer("orvo-second");
    auto silent = startServer("orvo-silent", false);
    ASSERT_TRUE(first && second && silent);

    std::vector<orvo::ServerInfo> found;
    orvo::ping(found);

    // Each answering server must appear exactly once, with its host name and its dotted address
    // turned into host byte order. Its transcript must start with the ping, whose "from" field is
    // checked with rfind(…, 0) == 0, a starts-with test for the sender's loopback address.
    for (const auto* server : {first.get(), second.get()}) {
        SCOPED_TRACE(server->options().hostName);
        const std::vector<orvo::ServerInfo> answers = at(found, *server);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].name, server->options().hostName);
        EXPECT_EQ(answers[0].address, interop::hostOrder(server->options().address));
        const auto transcript = server->transcript();
        ASSERT_FALSE(transcript.empty());
        EXPECT_EQ(transcript[0].word, "PingRequest");
        EXPECT_EQ(transcript[0].field("from").rfind("127.0.0.1:", 0), 0u);
    }
    EXPECT_TRUE(at(found, *silent).empty());
}

TEST_F(DiscoveryInterop, TheOnlyServerTakesAFileAndGivesItBackWhole) {
    auto server = startServer("orvo-only");
    ASSERT_TRUE(server);
    // 5003 is 5 × 1000 + 3, so the server's 1000-byte chunks end with a 3-byte piece on the way
    // back.
    const std::string data = pattern(5003);
    TempFolder::Write(dir_ / "out.bin", data);

    orvo::TcpSocket socket;
    // connectToOnlyServer both pings and connects, which is why the expected transcript below
    // opens with "PingRequest" and then "<connect>".
    const orvo::ServerInfo info = orvo::connectToOnlyServer(socket);
    EXPECT_EQ(info.addressText, server->options().address);
    EXPECT_EQ(info.name, "orvo-only");

    ASSERT_TRUE(orvo::sendFile((dir_ / "out.bin").c_str(), socket, "track.bin", &controller_));
    EXPECT_EQ(server->library().files["track.bin"], data);
    orvo::getFile("track.bin", socket, (dir_ / "back.bin").c_str(), &controller_);
    EXPECT_EQ(TempFolder::Read(dir_ / "back.bin"), data);
    // A file the server lacks fails the request, and the connection stays in step for the next.
    EXPECT_EQ(
        whatOf([&] { orvo::getFile("absent.bin", socket, (dir_ / "absent.bin").c_str(), &controller_); }),
        "\nError:\nget file failed\nInvalid argument");
    // The same file fetched again after the failed request proves that the error reply left
    // nothing unread on the socket.
    orvo::getFile("track.bin", socket, (dir_ / "again.bin").c_str(), &controller_);
    EXPECT_EQ(TempFolder::Read(dir_ / "again.bin"), data);
    // sendBye, then waiting for the server's close, makes sure the transcript holds every word the
    // client sent before it is compared.
    orvo::sendBye(socket);
    awaitClose(*server);

    const std::vector<std::string> seen = words(*server);
    // The four FileData entries are the upload of the 5003-byte file. Each successful getFile
    // shows a FileRequest followed by an AckMessage, while the request for absent.bin shows a
    // FileRequest with no AckMessage after it.
    const std::vector<std::string> expected = {
        "PingRequest", "<connect>",  "FileMessage", "FileData",    "FileData",   "FileData",   "FileData",
        "FileRequest", "AckMessage", "FileRequest", "FileRequest", "AckMessage", "ByeMessage", "<close>"};
    EXPECT_EQ(seen, expected);
}

TEST_F(DiscoveryInterop, TwoServersMakeConnectingToTheOnlyOneFailWithoutConnecting) {
    auto first = startServer("orvo-first");
    auto second = startServer("orvo-second");
    ASSERT_TRUE(first && second);
    orvo::TcpSocket socket;
    // With two answers, connectToOnlyServer throws, and the loop below checks that neither server
    // got a connection: each saw only the ping.
    EXPECT_EQ(whatOf([&] { orvo::connectToOnlyServer(socket); }),
              "\nError:\nMore than one server responded\nInvalid argument");
    for (const auto* server : {first.get(), second.get()}) {
        EXPECT_EQ(words(*server), std::vector<std::string>{"PingRequest"});
    }
}

TEST_F(DiscoveryInterop, PlayerSessionConnectsToTheServerDiscoveryFinds) {
    orvosim::SimLibrary lib;
    // 4321 is a value the session can only learn from this server, so reading it back proves the
    // session connected to the server discovery found.
    lib.freeKiB = 4321;
    auto server = startServer("orvo-only", true, lib);
    ASSERT_TRUE(server);
    orvo::PlayerSession session;
    ASSERT_EQ(session.connectToServer(), 0) << session.lastError();
    uint32_t kib = 0;
    EXPECT_EQ(session.getFreeSpace(&kib), 0);
    EXPECT_EQ(kib, 4321u);
    EXPECT_EQ(session.close(), 0);

    server->stop();
    // Once the server is stopped nothing answers the ping. lastError separates its parts with
    // "\r\n", while whatOf above shows "\n".
    EXPECT_EQ(session.connectToServer(), orvo::PlayerSession::kProtocolFailure);
    EXPECT_EQ(session.lastError(), "Error:\r\nNo server responded\r\nInvalid argument");
}

}  // namespace
