/*
 * Tests the life of a SimServer across its two ports, 6789 for the RC clients and 6732 for the PM
 * clients. It covers turning a port off, a second start on a held address, stops with clients
 * connected or transfers stalled, and a hang fault. It checks that start, stop and restart leak no
 * descriptors, that connections are served one after another and recorded in order, and that a
 * fault plan can be swapped while running. It also checks client resets and both ports serving
 * while the test thread reads the library and transcript.
 */
#include "SimServer.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "LibraryGenerator.h"
#include "PmSession.h"
#include "RcWire.h"
#include "SimTestClient.h"

namespace {

using namespace orvosim;
using namespace simtest;

TEST(SimServer, RefusesConnectionsOnAPortNotListenedOn) {
    SimOptions options;
    options.listenPm = false;
    auto server = startSim(smallLibrary(), FaultPlan(), options);
    ASSERT_TRUE(server);
    TestClient rc, pm;
    EXPECT_EQ(rc.connect(server->options().address, 6789), 0);
    // With listenPm off nothing listens on 6732, so the connect fails with ECONNREFUSED while the
    // RC port still accepts.
    EXPECT_EQ(pm.connect(server->options().address, 6732), ECONNREFUSED);
}

TEST(SimServer, SecondServerOnTheSameAddressDoesNotStart) {
    auto first = startSim(smallLibrary());
    ASSERT_TRUE(first);
    SimServer second(first->options(), smallLibrary());
    std::string error;
    EXPECT_FALSE(second.start(&error));
    // The second server's start fails on the RC port already held by the first, and the error text
    // names that port.
    EXPECT_NE(error.find("6789"), std::string::npos);
    EXPECT_FALSE(second.running());
}

TEST(SimServer, StopsWhileClientsAreConnectedAndTransfersStall) {
    SimLibrary lib = smallLibrary();
    FaultPlan faults;
    // The stall fault on track-file requests; the request below reads only the reply and 10 bytes
    // of a chunk before the transfer stops.
    faults.add({RequestKind::TrackFile, FaultAction::StallMidTransfer, 0, 0, 10});
    auto server = startSim(lib, faults);
    ASSERT_TRUE(server);
    TestClient rc, pm, waiting;
    ASSERT_EQ(rc.connect(server->options().address, 6789), 0);
    ASSERT_EQ(pm.connect(server->options().address, 6732), 0);
    // PM connections are served in turn, so this one is accepted but not served while pm is open.
    ASSERT_EQ(waiting.connect(server->options().address, 6732), 0);  // queued behind pm
    ASSERT_EQ(pm.readSome(), kPmGreeting);
    ASSERT_TRUE(pm.send(message(pm::kTrackFileRequest).u32(lib.albums[0].tracks[2].id).bytes()));
    EXPECT_EQ(pm.readExact(8 + 8 + 10).size(), 26u);          // the reply, then 10 bytes of a chunk
    // The partial packet leaves the RC side waiting for the rest when stop is called.
    ASSERT_TRUE(rc.send("#GatewayConnection#@server@A$WH"));  // half a packet
    // Stop must return even with a transfer stalled, a packet half read and a connection queued;
    // both served clients then see their connections closed.
    server->stop();
    EXPECT_FALSE(server->running());
    EXPECT_TRUE(rc.waitClosed());
    EXPECT_TRUE(pm.waitClosed());
    server->stop();  // repeating is harmless
}

// A hang, as a stopped process: the request that hangs it and every later one on either port get no
// answer, connections stay open, and a new connection is accepted but never greeted.
TEST(SimServer, AHangAnswersNothingAndGreetsNoNewConnection) {
    SimLibrary lib = smallLibrary();
    FaultPlan faults;
    ASSERT_TRUE(faults.add({RequestKind::Version, FaultAction::Hang}));
    auto server = startSim(lib, faults);
    ASSERT_TRUE(server);
    TestClient rc, pm, later;
    ASSERT_EQ(rc.connect(server->options().address, 6789), 0);
    ASSERT_EQ(pm.connect(server->options().address, 6732), 0);
    ASSERT_EQ(pm.readSome(), kPmGreeting);
    // A WHO first shows the RC port answers before the hang fault fires.
    EXPECT_EQ(exchange(rc, request("WHO", {{"DESTINATION", ""}})).cmd, "ACK");
    std::string version;
    // Sent without exchange, which would wait up to kWaitMs for a reply line. Sequence 'B' follows
    // the WHO's default 'A'.
    ASSERT_TRUE(rcEncode(request("VERSION", {{"SUPPORT", ""}}, 'B'), 2, &version));
    ASSERT_TRUE(rc.send(version));
    EXPECT_TRUE(rc.quietFor(300));
    // After the hang even the other port stays silent.
    ASSERT_TRUE(pm.send(message(pm::kCddbIdRequest).u32(lib.albums[0].id).bytes()));
    EXPECT_TRUE(pm.quietFor(300));
    // Closing pm frees the PM port's turn, so only the hang can explain why the next connection is
    // not greeted.
    pm.close();
    ASSERT_EQ(later.connect(server->options().address, 6732), 0);  // the system accepts it
    EXPECT_TRUE(later.quietFor(300));                              // and nothing greets it
    server->stop();
    EXPECT_TRUE(rc.waitClosed());
}

// Counts the entries of /proc/self/fd, which include "." and ".." and the descriptor opendir
// itself holds; these extras are the same on each call and cancel out when two counts are
// compared.
size_t openDescriptors() {
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

// Each round also restarts the stopped server and then destroys it with reset, so both stop and
// destruction must give back every socket that start opened.
TEST(SimServer, StartAndStopLeaveNoDescriptorsBehind) {
    size_t before = openDescriptors();
    for (int round = 0; round < 3; ++round) {
        auto server = startSim(smallLibrary());
        ASSERT_TRUE(server);
        TestClient rc, pm;
        ASSERT_EQ(rc.connect(server->options().address, 6789), 0);
        ASSERT_EQ(pm.connect(server->options().address, 6732), 0);
        EXPECT_EQ(exchange(rc, request("WHO", {{"DESTINATION", ""}})).cmd, "ACK");
        EXPECT_EQ(pm.readSome(), kPmGreeting);
        server->stop();
        // A stopped server starts again on the same address.
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        TestClient again;
        ASSERT_EQ(again.connect(server->options().address, 6789), 0);
        EXPECT_EQ(exchange(again, request("WHO", {{"DESTINATION", ""}})).cmd, "ACK");
        server.reset();
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST(SimServer, ServesConnectionsInTurnAndRecordsThemInOrder) {
    SimLibrary lib = smallLibrary();
    auto server = startSim(lib);
    ASSERT_TRUE(server);
    for (int round = 0; round < 3; ++round) {
        TestClient rc, pm;
        ASSERT_EQ(rc.connect(server->options().address, 6789), 0);
        EXPECT_EQ(exchange(rc, request("VERSION", {{"SUPPORT", ""}})).cmd, "ACK");
        ASSERT_EQ(pm.connect(server->options().address, 6732), 0);
        ASSERT_EQ(pm.readSome(), kPmGreeting);
        ASSERT_TRUE(pm.send(message(pm::kCddbIdRequest).u32(lib.albums[0].id).bytes()));
        // Of the 16 bytes read, the last 8 are the first album's CDDB id as smallLibrary sets it.
        EXPECT_EQ(pm.readExact(4 + 4 + 8).substr(8), "0badcafe");
        ASSERT_TRUE(pm.send(message(pm::kBye).bytes()));
        // The PM side closes the connection after Bye, which lets the next round's PM connection
        // be served.
        EXPECT_TRUE(pm.waitClosed());
        rc.close();
    }
    server->stop();
    std::vector<std::string> texts;
    for (const TranscriptEntry& e : server->transcript()) {
        // Words starting with '<' are connection events such as <connect> and <close>, counted
        // separately below.
        if (e.word[0] != '<') texts.push_back(e.text());
    }
    std::string cddb = "PM CddbIdRequest albumId=" + std::to_string(lib.albums[0].id);
    std::vector<std::string> one{"RC VERSION SUPPORT=", cddb, "PM ByeMessage"};
    std::vector<std::string> want;
    for (int round = 0; round < 3; ++round) want.insert(want.end(), one.begin(), one.end());
    EXPECT_EQ(texts, want);
    size_t connects = 0, closes = 0;
    for (const TranscriptEntry& e : server->transcript()) {
        connects += e.word == "<connect>";
        closes += e.word == "<close>";
    }
    // Three rounds of one RC and one PM connection each give 6 connects and 6 closes.
    EXPECT_EQ(connects, 6u);
    EXPECT_EQ(closes, 6u);
}

TEST(SimServer, FaultPlanCanChangeWhileRunning) {
    auto server = startSim(smallLibrary());
    ASSERT_TRUE(server);
    TestClient rc;
    ASSERT_EQ(rc.connect(server->options().address, 6789), 0);
    EXPECT_EQ(exchange(rc, request("WHO", {{"DESTINATION", ""}})).params.at(0).tag, "OK");
    FaultPlan faults;
    faults.add({RequestKind::Who, FaultAction::Error});
    // The new plan applies to the next request on the connection already open; clearing it brings
    // back the OK answer.
    server->setFaultPlan(faults);
    EXPECT_EQ(exchange(rc, request("WHO", {{"DESTINATION", ""}})).params.at(0).tag, "ERROR");
    server->setFaultPlan(FaultPlan());
    EXPECT_EQ(exchange(rc, request("WHO", {{"DESTINATION", ""}})).params.at(0).tag, "OK");
}

}  // namespace

namespace {

TEST(SimServer, ClientResetsMidRequestAndMidTransferDoNoHarm) {
    SimLibrary lib = smallLibrary();
    // Five million bytes keep the server still writing the track when the client resets.
    lib.albums[0].tracks[0].media = std::string(5000000, 'r');  // more than the socket buffers hold
    auto server = startSim(lib);
    ASSERT_TRUE(server);
    for (int round = 0; round < 2; ++round) {
        TestClient rc, pm;
        ASSERT_EQ(rc.connect(server->options().address, 6789), 0);
        // Half a WHO packet, then a reset, leaves the RC side in the middle of reading a request.
        ASSERT_TRUE(rc.send("#GatewayConnection#@server@A$WHO$<DESTI"));
        rc.reset();
        ASSERT_EQ(pm.connect(server->options().address, 6732), 0);
        ASSERT_EQ(pm.readSome(), kPmGreeting);
        ASSERT_TRUE(pm.send(message(pm::kTrackFileRequest).u32(lib.albums[0].tracks[0].id).bytes()));
        // Only the first 8 bytes of the reply are read before the reset cuts the transfer.
        EXPECT_EQ(pm.readExact(8).size(), 8u);
        pm.reset();
    }
    TestClient rc;
    ASSERT_EQ(rc.connect(server->options().address, 6789), 0);
    // After two rounds of resets the server still answers, and its library still holds the two
    // albums it started with.
    EXPECT_EQ(exchange(rc, request("WHO", {{"DESTINATION", ""}})).params.at(0).tag, "OK");
    EXPECT_EQ(server->library().albums.size(), 2u);
}

// Both ports busy at once while the test thread reads the library and the transcript.
TEST(SimServerConcurrency, PortsServeInParallelWithReaders) {
    SimLibrary lib = generateLibrary({40, 4, 2000});
    auto server = startSim(lib);
    ASSERT_TRUE(server);
    const std::string address = server->options().address;
    std::thread listing([&] {
        TestClient rc;
        ASSERT_EQ(rc.connect(address, 6789), 0);
        for (int i = 0; i < 20; ++i) {
            // The cache marker is parameter 4 of the OPEN reply and is passed back in the LIST
            // request.
            SimPacket open = exchange(rc, request("SEARCH", {{"CACHE", ""}, {"OPEN", "MEDIA"}}));
            ASSERT_TRUE(open.tagAt(4, "MARKER"));
            exchange(rc, request("SEARCH", {{"CACHE", ""}, {"LIST", ""}, {"MARKER", open.params[4].value}}));
        }
    });
    std::thread creating([&] {
        TestClient pm;
        ASSERT_EQ(pm.connect(address, 6732), 0);
        ASSERT_EQ(pm.readSome(), kPmGreeting);
        PmReader reader(pm);
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(pm.send(message(pm::kCreateArtist).str("a").str("a").bytes()));
            PmHeader h;
            uint32_t id;
            // Each create reply is read as a header and a 32-bit id; the artist's id becomes the
            // album's artist.
            ASSERT_TRUE(reader.header(&h) && reader.u32(&id));
            ASSERT_TRUE(pm.send(
                message(pm::kCreateAlbum).str("t").str("t").str("").str("").str("Rock").u32(id).bytes()));
            ASSERT_TRUE(reader.header(&h) && reader.u32(&id));
        }
    });
    size_t seen = 0;
    // These reads run while both ports are busy; seen only shows they returned something.
    for (int i = 0; i < 50; ++i) seen += server->library().albums.size() + server->transcript().size();
    listing.join();
    creating.join();
    EXPECT_GT(seen, 0u);
    // The 20 albums the creating thread adds must all be there on top of the generated ones, 60 in
    // total.
    EXPECT_EQ(server->library().albums.size(), 60u);
}

}  // namespace
