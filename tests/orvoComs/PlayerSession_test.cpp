/*
 * Drives PlayerSession against a ScriptedPeer: a listener on its own 127.0.1.x address that plays
 * a fixed script of sends, expected messages, pauses and closes. Each peer starts by sending a
 * 256-byte greeting that connect must read. The tests check return codes, lastError text,
 * isConnected, changesPending and timedOut. They show when an out-of-step answer, a timed-out read
 * or a cut transfer drops the connection. They show the revision query (type 34) sent before the
 * first revision-dependent request, and close sending end of changes (21) only when changes are
 * pending, then bye (12). DefaultSocketTimeout lengthens the socket time-out where a test should
 * wait only on its peer or controller.
 */
#include "PlayerSession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "ComsSettings.h"
#include "DebugException.h"
#include "PatientTimeouts.h"
#include "ScriptedPeer.h"
#include "TempFolder.h"
#include "TransferController.h"
#include "WireBytes.h"

using namespace orvo;
using wire::Bytes;
using wire::message;
using wire::str;
using wire::u32;

namespace {

// 256 bytes that the peer sends first; connect returns only after reading them.
const Bytes kGreeting(256, 'G');

// Only the address is set, so each test reaches its own peer.
ServerInfo at(const ScriptedPeer& peer) {
    ServerInfo info;
    info.address = peer.address();
    return info;
}

// The server's answer to the revision query made before revision-dependent requests.
Bytes freeSpaceReply(uint8_t rev, uint32_t kib = 1000) {
    // Type 20 with the free space in KiB. Its header's revision is what the session records as the
    // server's protocol revision.
    return message(20, u32(kib), rev);
}

// Lets stepsAllowed step events go on, then stops the transfer. With 0, the first step event
// already returns false. A call whose event flag is false also returns false.
class StopAfter : public TransferController {
  public:
    StopAfter(uint32_t steps, uint32_t pollMs, int stepsAllowed)
        : TransferController(steps, pollMs), stepsAllowed_(stepsAllowed) {}
    // The post-decrement means that stepsAllowed_ of 2 allows two steps and stops on the third.
    bool onEvent(bool event, FileObject*, bool) override { return event && stepsAllowed_-- > 0; }

  private:
    int stepsAllowed_;
};

// Counts the step events of a transfer and goes on after each.
class CountingController : public TransferController {
  public:
    // Passes steps and poll time through unchanged, so only the counting differs from a plain
    // TransferController.
    CountingController(uint32_t steps, uint32_t pollMs) : TransferController(steps, pollMs) {}
    bool onEvent(bool event, FileObject*, bool) override {
        if (event) ++steps_;
        return event;
    }
    // Public so the test can compare it with the expected number of step events.
    int steps_ = 0;
};

// finish returns the texts of the script's mismatches; an empty list means the peer ran its script
// exactly.
#define EXPECT_PEER_OK(peer) EXPECT_EQ((peer).finish(), std::vector<std::string>{})

}  // namespace

// Without changes pending, close sends only bye. The peer then sees the connection close.
TEST(PlayerSession, ConnectAndCloseWithoutChangesSendsOnlyBye) {
    ScriptedPeer peer("127.0.1.10");
    peer.send(kGreeting).expect(message(12)).expectClosed();
    peer.start();
    PlayerSession session;
    ASSERT_EQ(session.connect(at(peer)), 0) << session.lastError();
    EXPECT_EQ(session.close(), 0);
    EXPECT_FALSE(session.isConnected());
    // A second close on a closed session returns 0 and writes nothing; the peer's script has
    // already ended.
    EXPECT_EQ(session.close(), 0);  // closed: nothing sent
    EXPECT_PEER_OK(peer);
}

// The script expects no bye: destroying a connected session only drops the connection.
TEST(PlayerSession, DestroyingAnOpenSessionClosesItsConnection) {
    ScriptedPeer peer("127.0.1.100");
    peer.send(kGreeting).expectClosed();
    peer.start();
    {
        PlayerSession session;
        ASSERT_EQ(session.connect(at(peer)), 0) << session.lastError();
    }
    EXPECT_PEER_OK(peer);
}

// A refused connect returns 4. lastError joins the step and the system text with \r\n.
TEST(PlayerSession, ConnectWhereNothingListensFailsWithCode4) {
    PlayerSession session;
    ServerInfo nowhere;
    nowhere.address = 0x7F00010Bu;  // 127.0.1.11, no listener
    EXPECT_EQ(session.connect(nowhere), 4);
    EXPECT_EQ(session.lastError(), "Error:\r\nconnect\r\nConnection refused");
    EXPECT_FALSE(session.isConnected());
}

// The peer accepts but stays silent for 1800 ms, longer than this program's shortened time-out.
// The greeting read therefore times out, and connect returns 4 well before kPatientMs / 2.
TEST(PlayerSession, GreetingWaitIsBoundedByTheSocketTimeout) {
    ScriptedPeer peer("127.0.1.12");
    peer.pause(1800);
    peer.start();
    PlayerSession session;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(session.connect(at(peer)), 4);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(kPatientMs / 2));  // it ends
    EXPECT_EQ(session.lastError().rfind("Error:\r\nRead timed out\r\n", 0), 0u);
    EXPECT_FALSE(session.isConnected());  // no later request waits on it
    EXPECT_PEER_OK(peer);
}

// Closing in place of the greeting fails the greeting read with "Connection closed", and connect
// returns 4.
TEST(PlayerSession, ServerClosingInsteadOfGreetingFailsTheConnect) {
    ScriptedPeer peer("127.0.1.14");
    peer.closeConnection();
    peer.start();
    PlayerSession session;
    EXPECT_EQ(session.connect(at(peer)), 4);
    EXPECT_EQ(session.lastError().rfind("Error:\r\nConnection closed\r\n", 0), 0u);
    EXPECT_PEER_OK(peer);
}

// One script in the session's order. The free space query also records revision 2. Each created
// artist, album or track is answered with a type 33 id; checkCddb and setLookupInfo are answered
// with a type 26 flag. The upload is acknowledged with 11. The download's type 39 answer carries
// size 3 and is followed by chunks, which the session acknowledges with 11. close sends 21, waits
// for its ack, then sends 12.
TEST(PlayerSession, EveryOperationTheApplicationUses) {
    ScriptedPeer peer("127.0.1.13");
    Bytes upload;
    peer.send(kGreeting)
        .expect(message(34))
        .send(freeSpaceReply(2, 5000000))
        .expect(message(31, str("The Beatles") + str("Beatles")))
        .send(message(33, u32(501)))
        .expect(message(
            30, str("Abbey Road") + str("") + str("7a0b3c09") + str("Brit Rock") + str("Rock") + u32(501)))
        .send(message(33, u32(601)))
        .expect(message(35, str("7a0b3c09")))
        .send(message(26, u32(1)))
        .expect(message(40, u32(601) + str("7a0b3c09") + u32(3)))
        .send(message(26, u32(1)))
        .expect(message(42, u32(601)))
        .send(message(43, str("7a0b3c09")))
        .expect(message(
            32, u32(0) + str("Come Together") + str("") + u32(5) + u32(601) + u32(2) + u32(259) + u32(501)))
        .send(message(33, u32(701)))
        .collectUpload(5, &upload)
        .send(message(11))
        .expect(message(38, u32(701)))
        .send(message(39, u32(3)) + wire::chunks("xyz", 3))
        .expect(message(11))
        .expect(message(21))
        .send(message(11))
        .expect(message(12))
        .expectClosed();
    peer.start();
    TempFolder dir;
    TempFolder::Write(dir / "track", "hello");
    // Two steps with a 1000 ms poll time; the arguments are (steps, pollMs).
    TransferController controller(2, 1000);

    PlayerSession session;
    ASSERT_EQ(session.connect(at(peer)), 0) << session.lastError();
    uint32_t kib = 0;
    EXPECT_EQ(session.getFreeSpace(&kib), 0);
    EXPECT_EQ(kib, 5000000u);
    EXPECT_EQ(session.protocolRevision(), 2);
    EXPECT_EQ(session.createArtist("The Beatles", "Beatles"), 501u);
    // A successful create marks changes pending, which makes close send end of changes.
    EXPECT_TRUE(session.changesPending());
    // The session takes genre before sub-genre, but the revision 2 wire form above sends "Brit
    // Rock" before "Rock".
    EXPECT_EQ(session.createAlbum("Abbey Road", "", "7a0b3c09", "Rock", "Brit Rock", 501), 601u);
    EXPECT_TRUE(session.checkCddb("7a0b3c09"));
    EXPECT_TRUE(session.setLookupInfo(601, "7a0b3c09", 3));
    // Nine bytes fit the eight-character id and its terminator. CddbIdAnswers shows that eight
    // bytes are refused with 10.
    char cddbId[9];
    EXPECT_EQ(session.getCddbId(601, cddbId, sizeof cddbId), 0);
    EXPECT_STREQ(cddbId, "7a0b3c09");
    // Session order is album, name, name2, path, artist, format, size, length, flag, controller.
    // On the wire this becomes flag 0, the names, size 5, album 601, format 2, length 259, artist
    // 501.
    EXPECT_EQ(session.addTrack(601, "Come Together", "", (dir / "track").c_str(), 501, 2, 5, 259, false,
                               &controller),
              701u);
    EXPECT_TRUE(session.getTrackFile((dir / "down").c_str(), 701, &controller)) << session.lastError();
    EXPECT_EQ(session.close(), 0) << session.lastError();
    EXPECT_FALSE(session.changesPending());
    EXPECT_PEER_OK(peer);
    EXPECT_EQ(upload, "hello");
    EXPECT_EQ(TempFolder::Read(dir / "down"), "xyz");
}

// peerChunk sets the sizes of the peer's chunks independently of the client. A 4096-byte file sent
// in 1024-byte chunks ends exactly on a chunk edge.
TEST(PlayerSession, DownloadsOfEverySize) {
    struct Row {
        const char* name;
        const char* address;
        uint32_t size;
        uint32_t steps;
        size_t peerChunk;
    };
    const Row rows[] = {
        {"empty", "127.0.1.20", 0, 4, 1},
        {"one byte", "127.0.1.21", 1, 4, 1},
        {"chunk edge", "127.0.1.22", 4096, 4, 1024},
        {"multi chunk", "127.0.1.23", 3 * 1024 * 1024 + 7, 2, 65536},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes data = wire::pattern(row.size);
        ScriptedPeer peer(row.address);
        peer.send(kGreeting)
            .expect(message(34))
            .send(freeSpaceReply(2))
            .expect(message(38, u32(9)))
            .send(message(39, u32(row.size)) + wire::chunks(data, row.peerChunk))
            .expect(message(11));
        peer.start();
        TempFolder dir;
        TransferController controller(row.steps, 1000);
        PlayerSession session;
        ASSERT_EQ(session.connect(at(peer)), 0);
        EXPECT_TRUE(session.getTrackFile((dir / "t").c_str(), 9, &controller)) << session.lastError();
        EXPECT_PEER_OK(peer);
        // A zero-length download succeeds without creating the file.
        EXPECT_EQ(TempFolder::Exists(dir / "t"), row.size > 0);
        if (row.size > 0) {
            EXPECT_TRUE(TempFolder::Read(dir / "t") == data);
        }
    }
}

// The chunk lengths the session sends depend on size and steps. For 4096 bytes in 4 steps, four
// chunks of 1024 give 4 step events. For 2 MiB + 3 bytes in 1 step, four chunks of 524288 and one
// of 3 give a single step event. For an empty file, nothing is sent and no event occurs.
TEST(PlayerSession, UploadsOfEverySize) {
    struct Row {
        const char* name;
        const char* address;
        uint32_t size;
        uint32_t steps;
        std::vector<uint32_t> chunks;
        int controllerCalls;  // step events: one per chunksPerStep chunks, not one per chunk
    };
    const Row rows[] = {
        {"empty", "127.0.1.30", 0, 4, {}, 0},
        {"one byte", "127.0.1.31", 1, 4, {1}, 1},
        {"chunk edge", "127.0.1.32", 4096, 4, {1024, 1024, 1024, 1024}, 4},
        {"multi chunk", "127.0.1.33", 2 * 1048576 + 3, 1, {524288, 524288, 524288, 524288, 3}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes data = wire::pattern(row.size);
        TempFolder dir;
        TempFolder::Write(dir / "up", data);
        Bytes got;
        std::vector<uint32_t> lengths;
        ScriptedPeer peer(row.address);
        peer.send(kGreeting)
            .expect(
                message(32, u32(1) + str("t") + str("") + u32(row.size) + u32(4) + u32(0) + u32(0) + u32(5)))
            .send(message(33, u32(88)))
            .collectUpload(row.size, &got, &lengths)
            .send(message(11));
        peer.start();
        const DefaultSocketTimeout patient(kPatientMs);  // the session's socket waits only for the peer
        // The poll time is as patient as the socket, so neither stalls this upload on a slow
        // machine.
        CountingController controller(row.steps, kPatientMs);
        PlayerSession session;
        ASSERT_EQ(session.connect(at(peer)), 0);
        EXPECT_EQ(session.addTrack(4, "t", "", (dir / "up").c_str(), 5, 0, row.size, 0, true, &controller),
                  88u);
        EXPECT_PEER_OK(peer);
        EXPECT_TRUE(got == data);
        EXPECT_EQ(lengths, row.chunks);
        EXPECT_EQ(controller.steps_, row.controllerCalls);
    }
}

// An error reply to the free space query makes getFreeSpace return 6 with kib set to 999999. The
// revision 3 in that reply's header is still recorded. Because each error reply is read whole, the
// checkCddb that follows each failure still gets its own answer.
TEST(PlayerSession, ErrorReplyIsReadWholeSoTheNextRequestStaysInStep) {
    ScriptedPeer peer("127.0.1.40");
    peer.send(kGreeting)
        .expect(message(34))
        .send(message(27, u32(11) + str("busy"), 3))
        .expect(message(35, str("id")))
        .send(message(26, u32(1)))
        .expect(message(38, u32(4)))
        .send(message(27, u32(11) + str("no file")))
        .expect(message(35, str("id")))
        .send(message(26, u32(0)));
    peer.start();
    PlayerSession session;
    ASSERT_EQ(session.connect(at(peer)), 0);
    uint32_t kib = 0;
    EXPECT_EQ(session.getFreeSpace(&kib), 6);
    EXPECT_EQ(kib, 999999u);
    EXPECT_EQ(session.protocolRevision(), 3);  // learnt even from the error reply
    EXPECT_TRUE(session.checkCddb("id"));
    // An error reply in answer to the track request fails the download but leaves the connection
    // in step.
    EXPECT_FALSE(session.getTrackFile("/tmp/unused-orvo-track", 4, nullptr));
    EXPECT_EQ(session.lastError(), "Track response not recieved");
    EXPECT_FALSE(session.checkCddb("id"));
    EXPECT_PEER_OK(peer);
}

// A type 39 answer of 0xFFFFFFFF means no media: the download fails with "Message data is -1" and
// creates no file. A track id of 0 fails addTrack but keeps the connection. A missing file is
// found only after the server has assigned id 5 and is waiting for bytes, so the session drops the
// connection.
TEST(PlayerSession, TrackWithoutMediaAndRefusedTrack) {
    ScriptedPeer peer("127.0.1.41");
    TempFolder dir;
    TempFolder::Write(dir / "up", "abc");
    peer.send(kGreeting)
        .expect(message(34))
        .send(freeSpaceReply(2))
        .expect(message(38, u32(1)))
        .send(message(39, u32(0xFFFFFFFF)))
        .expect(message(32, u32(0) + str("n") + str("") + u32(3) + u32(1) + u32(0) + u32(0) + u32(1)))
        .send(message(33, u32(0)))
        .expect(message(32, u32(0) + str("n") + str("") + u32(3) + u32(1) + u32(0) + u32(0) + u32(1)))
        .send(message(33, u32(5)))
        .expectClosed();  // the missing file sent nothing, and the stream is no longer in step
    peer.start();
    PlayerSession session;
    ASSERT_EQ(session.connect(at(peer)), 0);
    EXPECT_FALSE(session.getTrackFile((dir / "none").c_str(), 1, nullptr));
    EXPECT_EQ(session.lastError(), "Message data is -1");
    EXPECT_FALSE(TempFolder::Exists(dir / "none"));
    EXPECT_EQ(session.addTrack(1, "n", "", (dir / "up").c_str(), 1, 0, 3, 0, false, nullptr), 0u);
    EXPECT_EQ(session.addTrack(1, "n", "", (dir / "missing").c_str(), 1, 0, 3, 0, false, nullptr), 0u);
    EXPECT_FALSE(session.isConnected());
    // Once disconnected, close returns 0 and sends nothing, and the earlier changes stay pending.
    EXPECT_EQ(session.close(), 0);
    EXPECT_TRUE(session.changesPending());
    EXPECT_PEER_OK(peer);
}

// A failed upload leaves why in lastError, in place of an earlier failure's text: what the server
// answered, the socket's failure, or the local file's.
TEST(PlayerSession, AFailedUploadSaysWhy) {
    // Matches the addTrack below: no flag, the names "n" and "", size 10, album 1, format 0,
    // length 0, artist 1.
    const Bytes request =
        message(32, u32(0) + str("n") + str("") + u32(10) + u32(1) + u32(0) + u32(0) + u32(1));
    Bytes uploaded;  // what a script collects; outlives every peer
    const struct {
        const char* name;
        const char* address;
        std::function<void(ScriptedPeer&)> script;  // after the greeting and the request
        const char* file;                           // the file to send, below the test's folder
        std::string error;                          // lastError, or its start when it ends in "..."
        bool connected;                             // whether the session is still connected
    } rows[] = {
        {"refused by the server", "127.0.1.170",
         [](ScriptedPeer& p) { p.send(message(27, u32(28) + str("Disk full"))); }, "up",
         "The server answered error 28: Disk full", true},
        {"an answer of another type", "127.0.1.171",
         [](ScriptedPeer& p) { p.send(message(26, u32(1))).expectClosed(); }, "up",
         "The server answered with a message of type 26", false},
        {"no id", "127.0.1.172", [](ScriptedPeer& p) { p.send(message(33, u32(0))); }, "up",
         "The server gave the track no id", true},
        {"the file cannot be opened", "127.0.1.173",
         [](ScriptedPeer& p) { p.send(message(33, u32(5))).expectClosed(); }, "missing",
         "Error:\r\nError Opening Input File", false},
        {"refused in place of the acknowledgement", "127.0.1.174",
         [&uploaded](ScriptedPeer& p) {
             p.send(message(33, u32(5)))
                 .collectUpload(10, &uploaded)
                 .send(message(27, u32(28) + str("Disk full")));
         },
         "up", "Error:\r\nNo ack\r\n...", false},
        {"the server goes away", "127.0.1.175", [](ScriptedPeer& p) { p.closeConnection(); }, "up",
         "Error:\r\nConnection closed\r\n...", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder dir;
        TempFolder::Write(dir / "up", wire::pattern(10));
        ScriptedPeer peer(row.address);
        peer.send(kGreeting)
            .expect(message(34))
            .send(freeSpaceReply(2))
            .expect(message(38, u32(1)))
            .send(message(39, u32(0xFFFFFFFF)))
            .expect(request);
        // Each row's script continues after the request, with the answer that decides how the
        // upload fails.
        row.script(peer);
        peer.start();
        PlayerSession session;
        ASSERT_EQ(session.connect(at(peer)), 0);
        EXPECT_FALSE(session.getTrackFile((dir / "none").c_str(), 1, nullptr));  // an earlier failure
        EXPECT_EQ(session.addTrack(1, "n", "", (dir / row.file).c_str(), 1, 0, 10, 0, false, nullptr), 0u);
        const std::string error = session.lastError();
        // Only a row whose text ends in "..." is matched by its start, since socket errors append
        // further lines.
        const size_t dots = row.error.rfind("...");
        if (dots == row.error.size() - 3) {
            EXPECT_EQ(error.rfind(row.error.substr(0, dots), 0), 0u) << error;
        } else {
            EXPECT_EQ(error, row.error);
        }
        EXPECT_EQ(session.isConnected(), row.connected);
        EXPECT_PEER_OK(peer);
    }
}

// The answer promises 1000 bytes, but a 500-byte chunk header is followed by only 100 bytes and
// then a close. The read fails on the close, well before the patient time-out, and the connection
// is dropped.
TEST(PlayerSession, PeerClosingMidTransferFailsTheDownload) {
    ScriptedPeer peer("127.0.1.42");
    peer.send(kGreeting)
        .expect(message(34))
        .send(freeSpaceReply(2))
        .expect(message(38, u32(2)))
        .send(message(39, u32(1000)) + message(14, u32(500)) + Bytes(100, 'a'))
        .closeConnection();
    peer.start();
    TempFolder dir;
    const DefaultSocketTimeout patient(kPatientMs);
    PlayerSession session;
    ASSERT_EQ(session.connect(at(peer)), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(session.getTrackFile((dir / "t").c_str(), 2, nullptr));
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(kPatientMs / 2));  // not at the time-out
    EXPECT_EQ(session.lastError().rfind("Error:\r\nConnection closed\r\n", 0), 0u) << session.lastError();
    EXPECT_FALSE(session.isConnected());
    EXPECT_PEER_OK(peer);
}

// Writes to /dev/full fail with "no space left on device", so even the first 10-byte chunk fails
// the download with the text below.
TEST(PlayerSession, FullDiskFailsTheDownloadEvenForAFewBytes) {
    ScriptedPeer peer("127.0.1.49");
    peer.send(kGreeting)
        .expect(message(34))
        .send(freeSpaceReply(2))
        .expect(message(38, u32(5)))
        .send(message(39, u32(10)) + wire::chunks(Bytes(10, 'c'), 10));
    peer.start();
    PlayerSession session;
    ASSERT_EQ(session.connect(at(peer)), 0);
    EXPECT_FALSE(session.getTrackFile("/dev/full", 5, nullptr));
    EXPECT_EQ(session.lastError(), "Unknown error recieving file data");
    EXPECT_PEER_OK(peer);
}

// The peer sends 10 of the 100 promised bytes and then pauses 600 ms. The controller's 150 ms poll
// ends the wait first, even though the socket's time-out is patient.
TEST(PlayerSession, StalledDownloadStopsAtThePollTimeout) {
    ScriptedPeer peer("127.0.1.43");
    peer.send(kGreeting)
        .expect(message(34))
        .send(freeSpaceReply(2))
        .expect(message(38, u32(3)))
        .send(message(39, u32(100)) + wire::chunks(Bytes(10, 'b'), 10))
        .pause(600);
    peer.start();
    TempFolder dir;
    TransferController controller(10, 150);
    const DefaultSocketTimeout patient(kPatientMs);
    PlayerSession session;
    ASSERT_EQ(session.connect(at(peer)), 0);
    EXPECT_FALSE(session.getTrackFile((dir / "t").c_str(), 3, &controller));
    EXPECT_EQ(session.lastError(), "Transfer timed out");
    EXPECT_FALSE(session.isConnected());  // the rest of the file may come yet: no later read is safe
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(session.close(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(kPatientMs / 2));  // no wait
    EXPECT_PEER_OK(peer);
}

// With 4 steps on 40 bytes, each step is 10 bytes. StopAfter with 0 stops at the first step event,
// so the peer collects exactly 10 bytes and then an abort (type 13). addTrack returns 0.
TEST(PlayerSession, ControllerAbortStopsTheUploadWithAbortMessage) {
    ScriptedPeer peer("127.0.1.44");
    TempFolder dir;
    TempFolder::Write(dir / "up", wire::pattern(40));
    Bytes got;
    peer.send(kGreeting)
        .expect(message(32, u32(0) + str("n") + str("") + u32(40) + u32(1) + u32(0) + u32(0) + u32(1)))
        .send(message(33, u32(9)))
        .collectUpload(10, &got)
        .expect(message(13));
    peer.start();
    StopAfter controller(4, 1000, 0);
    PlayerSession session;
    ASSERT_EQ(session.connect(at(peer)), 0);
    EXPECT_EQ(session.addTrack(1, "n", "", (dir / "up").c_str(), 1, 0, 40, 0, false, &controller), 0u);
    EXPECT_EQ(session.lastError(), "The upload was stopped");
    EXPECT_PEER_OK(peer);
    EXPECT_EQ(got.size(), 10u);
}

// Against a revision 1 server, createAlbum sends the revision query first, then the revision 1
// form: "World" becomes index 9, followed by artist 2. setLookupInfo returns true and getTrackFile
// is refused, yet the script expects nothing from either. The peer closes instead of answering end
// of changes, so close returns 4.
TEST(PlayerSession, RevisionOneServer) {
    ScriptedPeer peer("127.0.1.45");
    peer.send(kGreeting)
        .expect(message(34))
        .send(freeSpaceReply(1))
        .expect(message(30, str("t") + str("") + str("c") + u32(9) + u32(2), 1))
        .send(message(33, u32(12)))
        .expect(message(21))
        .closeConnection();
    peer.start();
    PlayerSession session;
    ASSERT_EQ(session.connect(at(peer)), 0);
    EXPECT_EQ(session.createAlbum("t", "", "c", "World", "General Reggae", 2), 12u);
    EXPECT_TRUE(session.setLookupInfo(12, "c", 1));
    EXPECT_FALSE(session.getTrackFile("/tmp/orvo-unused", 1, nullptr));
    EXPECT_EQ(session.lastError(), "Track download is not supported by this server");
    EXPECT_EQ(session.close(), 4);  // end of changes unanswered: the connection closed
    EXPECT_EQ(session.protocolRevision(), 1);
    EXPECT_PEER_OK(peer);
}

// All rows share one connection, in order. An id that fits returns 0. A buffer of 8 for an
// eight-character id returns 10. The texts "MERR_BADTYPE" and "MERR_NOTFOUND" return 7 and 9. An
// answer of another type returns 8 and disconnects, so it must be the last row.
TEST(PlayerSession, CddbIdAnswers) {
    struct Row {
        const char* name;
        Bytes reply;
        uint32_t bufferSize;
        int result;
    };
    const std::vector<Row> rows = {
        {"fits", message(43, str("7a0b3c09")), 9, 0},
        {"too small", message(43, str("7a0b3c09")), 8, 10},
        {"bad type", message(43, str("MERR_BADTYPE")), 64, 7},
        {"not found", message(43, str("MERR_NOTFOUND")), 64, 9},
        {"wrong reply", message(26, u32(0)), 64, 8},  // out of step: the last one on this connection
    };
    ScriptedPeer peer("127.0.1.46");
    peer.send(kGreeting);
    for (const Row& row : rows) peer.expect(message(42, u32(1))).send(row.reply);
    peer.start();
    PlayerSession session;
    ASSERT_EQ(session.connect(at(peer)), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        char buffer[64] = "unchanged";
        EXPECT_EQ(session.getCddbId(1, buffer, row.bufferSize), row.result);
        // Any nonzero result leaves the caller's buffer untouched.
        if (row.result != 0) {
            EXPECT_STREQ(buffer, "unchanged");
        }
        EXPECT_EQ(session.isConnected(), row.result != 8);
    }
    EXPECT_PEER_OK(peer);
}

// The user's abort stopped an upload, and the server then stops answering: the close waits a second
// at most for the end of changes, not the whole socket time-out, and drops the connection.
TEST(PlayerSession, ACloseAfterAStoppedTransferWaitsASecondAtMost) {
    ScriptedPeer peer("127.0.1.50");
    TempFolder dir;
    TempFolder::Write(dir / "up", wire::pattern(40));
    Bytes got;
    peer.send(kGreeting)
        .expect(message(32, u32(0) + str("n") + str("") + u32(40) + u32(1) + u32(0) + u32(0) + u32(1)))
        .send(message(33, u32(9)))
        .collectUpload(10, &got)
        .expect(message(13))
        .expect(message(21))
        .expectClosed();  // no answer to the end of changes
    peer.start();
    StopAfter controller(4, 1000, 0);
    PlayerSession session;
    int connected = -1;
    {
        const DefaultSocketTimeout patient(kPatientMs);  // far beyond the wait the close may take
        // The socket made here takes the patient time-out, so any short wait in close must come
        // from close itself.
        connected = session.connect(at(peer));
    }
    ASSERT_EQ(connected, 0);
    EXPECT_EQ(session.addTrack(1, "n", "", (dir / "up").c_str(), 1, 0, 40, 0, false, &controller), 0u);
    const auto start = std::chrono::steady_clock::now();
    // The end of changes goes unanswered and the peer closes, so close reports a socket failure
    // and drops the connection.
    EXPECT_EQ(session.close(), PlayerSession::kSocketFailure);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kPatientMs / 2));
    EXPECT_FALSE(session.isConnected());
    EXPECT_PEER_OK(peer);
}

// A refusal of end of changes returns 5, with the server's text and no system text, since its code
// is 0. Silence returns 4 with "Read timed out". Either way the connection is dropped and changes
// stay pending, so a second close returns 0 at once and sends nothing.
TEST(PlayerSession, ACloseThatFailsDropsTheConnection) {
    struct Row {
        const char* name;
        Bytes answer;  // to the end of changes; none: the wait runs out
        int result;
        const char* error;
    };
    const std::vector<Row> rows = {
        {"refused", message(27, u32(0) + str("disk full")), 5, "Error:\r\ndisk full"},
        {"unanswered", Bytes(), 4, "Error:\r\nRead timed out\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPeer peer("127.0.1.47");
        peer.send(kGreeting)
            .expect(message(31, str("a") + str("")))
            .send(message(33, u32(1)))
            .expect(message(21));
        if (!row.answer.empty()) peer.send(row.answer);
        peer.expectClosed();  // nothing more: a second close sends nothing
        peer.start();
        PlayerSession session;
        ASSERT_EQ(session.connect(at(peer)), 0);
        EXPECT_EQ(session.createArtist("a", ""), 1u);
        EXPECT_EQ(session.close(), row.result);
        EXPECT_EQ(session.lastError().rfind(row.error, 0), 0u) << session.lastError();
        EXPECT_FALSE(session.isConnected());
        EXPECT_TRUE(session.changesPending());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(session.close(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));  // nothing to wait for
        EXPECT_PEER_OK(peer);
    }
}

TEST(PlayerSession, AnAnswerLaterThanTheTimeOutNeverAnswersTheNextRequest) {
    ScriptedPeer peer("127.0.1.102");
    // The first id comes after the read has timed out (2.5 s after this program's time-out); the
    // session must not read it for the second.
    peer.send(kGreeting)
        .expect(message(42, u32(1)))
        .pause(4000)
        .send(message(43, str("first-id")))
        .expectClosed();
    peer.start();
    PlayerSession session;
    ASSERT_EQ(session.connect(at(peer)), 0);
    char buffer[64] = "";
    // The timed-out read returns 4 and drops the connection. A later answer can therefore never be
    // read as the answer to another request.
    EXPECT_EQ(session.getCddbId(1, buffer, sizeof buffer), 4);
    EXPECT_FALSE(session.isConnected());
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the late answer is on its way
    // Once disconnected, the call fails with 6 without sending, and the buffer keeps its empty
    // string.
    EXPECT_EQ(session.getCddbId(2, buffer, sizeof buffer), 6);     // as a closed session fails
    EXPECT_STREQ(buffer, "");
    EXPECT_PEER_OK(peer);
}

// A wait that runs out is told by timedOut until the next connect; another failure is not one.
TEST(PlayerSession, TimedOutTellsAWaitThatRanOutUntilTheNextConnect) {
    struct Row {
        const char* name;
        const char* address;
        Bytes after;    // what the peer sends after the first request and before closing
        bool timedOut;  // what timedOut tells after the failed operation
    };
    const Row rows[] = {
        {"unanswered", "127.0.1.103", Bytes(), true},
        {"answered wrongly", "127.0.1.104", message(26, u32(1)), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPeer peer(row.address);
        peer.send(kGreeting).expect(message(42, u32(1)));
        if (!row.after.empty()) peer.send(row.after);
        // The pause keeps the peer open past the read's time-out, so a close from the peer cannot
        // end the wait first.
        peer.pause(1700).expectClosed();
        peer.start();
        PlayerSession session;
        ASSERT_EQ(session.connect(at(peer)), 0);
        EXPECT_FALSE(session.timedOut());
        char buffer[64] = "";
        EXPECT_NE(session.getCddbId(1, buffer, sizeof buffer), 0);
        // Only the unanswered row times out. A wrong answer fails with a different result, and
        // timedOut stays false.
        EXPECT_EQ(session.timedOut(), row.timedOut);
        EXPECT_PEER_OK(peer);
    }
    ScriptedPeer next("127.0.1.105");
    next.send(kGreeting).expectClosed();
    next.start();
    PlayerSession session;
    ServerInfo silent;
    silent.address = 0x7F00010Bu;  // 127.0.1.11, no listener: refused, not timed out
    EXPECT_EQ(session.connect(silent), 4);
    EXPECT_FALSE(session.timedOut());
    // A new successful connect clears timedOut.
    ASSERT_EQ(session.connect(at(next)), 0);
    EXPECT_FALSE(session.timedOut());
    session.close();
    EXPECT_PEER_OK(next);
}

// An abort check ends any wait of the session soon after it says so, however long the time-out:
// the greeting's, an answer's, a download's.
TEST(PlayerSession, AnAbortEndsEveryWaitOfTheSession) {
    struct Row {
        const char* name;
        const char* address;
        Bytes sent;                                // all the peer sends before it falls silent
        std::function<bool(PlayerSession&)> call;  // true when the operation succeeded
    };
    TempFolder dir;
    // A null call means that the connect's own wait for the greeting is the one cut short. In the
    // download row, the type 39 answer promises 100 bytes that never come.
    const Row rows[] = {
        {"the greeting", "127.0.1.106", Bytes(), nullptr},
        {"an answer", "127.0.1.107", kGreeting,
         [](PlayerSession& s) { return s.createArtist("a", "a") != 0; }},
        {"a download", "127.0.1.108", kGreeting + freeSpaceReply(2) + message(39, u32(100)),
         [&](PlayerSession& s) { return s.getTrackFile((dir / "track").c_str(), 5, nullptr); }},
    };
    const DefaultSocketTimeout patient(kPatientMs);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPeer peer(row.address);
        if (!row.sent.empty()) peer.send(row.sent);
        peer.pause(1500);
        peer.start();
        PlayerSession session;
        const auto start = std::chrono::steady_clock::now();
        // The check turns true 100 ms after start, long before the peer's 1500 ms pause ends or
        // the patient time-out runs out.
        session.setAbortCheck(
            [start] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(100); });
        bool ok = session.connect(at(peer)) == 0;
        if (row.call) {
            ASSERT_TRUE(ok);
            ok = row.call(session);
        }
        EXPECT_FALSE(ok);
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(kPatientMs / 2));  // the abort
        // An abort does not count as a timed-out wait.
        EXPECT_FALSE(session.timedOut());
        peer.finish();
    }
}

// Without a connection nothing is sent. getFreeSpace returns 6 with kib 999999, the id-returning
// calls return 0, the bool calls return false, getCddbId returns 6, and getProtocolRevision
// throws.
TEST(PlayerSession, WithoutAConnectionEveryOperationFailsAtOnce) {
    PlayerSession session;
    uint32_t kib = 0;
    char buffer[16];
    EXPECT_EQ(session.getFreeSpace(&kib), 6);
    EXPECT_EQ(kib, 999999u);
    EXPECT_EQ(session.createArtist("a", "b"), 0u);
    EXPECT_EQ(session.createAlbum("a", "b", "c", "d", "e", 1), 0u);
    EXPECT_EQ(session.addTrack(1, "a", "b", "/etc/hostname", 1, 0, 1, 0, false, nullptr), 0u);
    EXPECT_EQ(session.lastError(), "Not connected to the server");
    EXPECT_FALSE(session.getTrackFile("/tmp/orvo-unused", 1, nullptr));
    EXPECT_FALSE(session.lastError().empty());
    EXPECT_FALSE(session.checkCddb("a"));
    EXPECT_FALSE(session.checkCddb("a", 1));
    EXPECT_FALSE(session.setLookupInfo(1, "a", 1));
    EXPECT_FALSE(session.statusRequest(1));
    EXPECT_FALSE(session.updateGenre(1, "Rock", ""));
    EXPECT_EQ(session.getCddbId(1, buffer, sizeof buffer), 6);
    EXPECT_THROW(session.getProtocolRevision(), DebugException);
    EXPECT_FALSE(session.changesPending());
    EXPECT_EQ(session.close(), 0);
}

// The peer expects 100 requests, each followed by its answer. If the two threads' writes and reads
// interleaved, a request would meet the wrong point in the script and finish would report a
// mismatch.
TEST(PlayerSessionConcurrency, OperationsFromTwoThreadsDoNotInterleave) {
    constexpr int kPerThread = 50;
    ScriptedPeer peer("127.0.1.48");
    peer.send(kGreeting);
    for (int i = 0; i < 2 * kPerThread; ++i)
        peer.expect(message(35, str("same-id"))).send(message(26, u32(1)));
    peer.start();
    PlayerSession session;
    ASSERT_EQ(session.connect(at(peer)), 0);
    std::atomic<int> found{0};
    auto ask = [&] {
        for (int i = 0; i < kPerThread; ++i) found += session.checkCddb("same-id") ? 1 : 0;
    };
    std::thread a(ask), b(ask);
    a.join();
    b.join();
    EXPECT_EQ(found.load(), 2 * kPerThread);
    EXPECT_PEER_OK(peer);
}

// An error reply arriving in place of a chunk ends the download and the connection. close then
// returns 0 without sending end of changes, so changes stay pending.
TEST(PlayerSession, ErrorReplyInPlaceOfAChunkEndsTheSessionSoNothingLaterIsTakenForAnAck) {
    ScriptedPeer peer("127.0.1.101");
    peer.send(kGreeting)
        .expect(message(31, str("a") + str("")))
        .send(message(33, u32(1)))
        .expect(message(34))
        .send(freeSpaceReply(2))
        .expect(message(38, u32(6)))
        .send(message(39, u32(10)) + message(27, u32(11) + str("no such track")))
        .expectClosed();  // a download cut short leaves the stream where no one knows: nothing more is sent
    peer.start();
    TempFolder dir;
    PlayerSession session;
    ASSERT_EQ(session.connect(at(peer)), 0);
    EXPECT_EQ(session.createArtist("a", ""), 1u);
    EXPECT_FALSE(session.getTrackFile((dir / "t").c_str(), 6, nullptr));
    EXPECT_FALSE(session.isConnected());
    EXPECT_EQ(session.close(), 0);  // nothing to end: the error code 11 is never read as an AckMessage
    EXPECT_TRUE(session.changesPending());
    EXPECT_PEER_OK(peer);
}
