/*
 * Tests SendFileObject and ReceiveFileObject as they move a file over a socket in FileData chunks.
 * Each test builds a TransferController that fixes the step count and poll time-out, makes one
 * object for a path and a size, calls transfer on a SocketPair or loopback TCP socket, and checks
 * what reached the wire, the disk, `ready`, `errorText` and the exceptions thrown.
 * RecordingController logs each onEvent call and can stop after a number of steps or time-outs;
 * AbortingController asks to abort after a delay. chunkLengths splits captured output back into
 * chunks and whatever follows them, and Drain reads output on a thread when it is too large to
 * wait in the pair.
 */
#include "FileObject.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "ControlMessages.h"
#include "DebugException.h"
#include "FileData.h"
#include "PatientTimeouts.h"
#include "SocketError.h"
#include "SocketPair.h"
#include "TempFolder.h"
#include "TransferController.h"
#include "WireBytes.h"

using namespace orvo;
using wire::message;
using wire::u32;

namespace {

// Records every onEvent call; stops after `stopAfter` step events or `timeoutsAllowed` time-outs.
class RecordingController : public TransferController {
  public:
    RecordingController(uint32_t steps, uint32_t pollMs) : TransferController(steps, pollMs) {}
    // Logs the event kind, whether it was the first call, and the bytes still left, before
    // choosing the answer.
    bool onEvent(bool event, FileObject* file, bool first) override {
        calls.push_back({event, first, file->bytesLeft});
        // A time-out (event false) goes on while earlier time-outs number fewer than
        // timeoutsAllowed: with 3 allowed, calls one to three return true and the fourth returns
        // false.
        if (!event) return timeouts++ < timeoutsAllowed;
        // A step goes on while the step count, taken after counting this one, is below stopAfter:
        // with stopAfter 2, the first step returns true and the second returns false.
        return ++stepEvents < stopAfter;
    }
    struct Call {
        bool event;
        bool first;
        uint32_t bytesLeft;
    };
    std::vector<Call> calls;
    int stepEvents = 0;
    // Large enough that no test here reaches it unless the test lowers it.
    int stopAfter = 1 << 30;
    int timeouts = 0;
    int timeoutsAllowed = 0;
};

// Splits a run of FileData messages into their lengths and data; other bytes end the walk.
std::vector<uint32_t> chunkLengths(const std::string& bytes, std::string* data, std::string* rest) {
    std::vector<uint32_t> lengths;
    size_t at = 0;
    // A message is taken as FileData only when all 4 header bytes and the 4 length bytes are
    // present and byte 3, the type, is 14; the first other message ends the walk.
    while (at + 8 <= bytes.size() && bytes[at + 3] == 14) {
        uint32_t length = 0;
        // Bytes 4 to 7 are the chunk length, big-endian, most significant byte first.
        for (size_t i = 4; i < 8; ++i) length = (length << 8) | static_cast<uint8_t>(bytes[at + i]);
        lengths.push_back(length);
        *data += bytes.substr(at + 8, length);
        // Skips the 8 bytes of header and length and then the data, reaching the next message.
        at += 8 + length;
    }
    *rest = bytes.substr(at);
    // `rest` holds whatever followed the last chunk, such as an acknowledgement or an
    // AbortMessage.
    return lengths;
}

}  // namespace

TEST(FileObject, ChunkSizing) {
    struct Row {
        uint32_t size, steps, chunkSize, chunksPerStep;
    };
    // Size, steps, and the expected chunk size and chunks per step: 1000 bytes over 3 steps gives
    // 334-byte chunks, one per step; 262144000 over 100 gives 655360-byte chunks, four per step,
    // 2621440 bytes a step; a size of 0 gives a chunk size of 0.
    const Row rows[] = {
        {1000, 3, 334, 1}, {262144000, 100, 655360, 4}, {104857601, 100, 1048577, 1}, {50, 100, 1, 1},
        {0, 10, 0, 1},     {1048576, 1, 1048576, 1},    {1048577, 1, 524288, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.size) + "/" + std::to_string(row.steps));
        TransferController controller(row.steps, 100);
        // The path cannot be opened, so the sizing is checked on an object that is not ready and
        // carries the open error.
        SendFileObject object("/nonexistent/file", row.size, &controller);
        EXPECT_EQ(object.chunkSize, row.chunkSize);
        EXPECT_EQ(object.chunksPerStep, row.chunksPerStep);
        EXPECT_EQ(object.bytesLeft, row.size);
        EXPECT_FALSE(object.ready);
        EXPECT_EQ(object.errorText, "\nError:\nError Opening Input File\n");
    }
}

// With zero steps the object is not ready and carries an error instead of a division by zero.
TEST(FileObject, ZeroStepsIsRefusedNotDividedBy) {
    TransferController controller(0, 100);
    SendFileObject object("/etc/hostname", 10, &controller);
    EXPECT_FALSE(object.ready);
    EXPECT_FALSE(object.errorText.empty());
}

TEST(FileObject, SendsChunksAndWaitsForTheAck) {
    TempFolder dir;
    const std::string data = wire::pattern(1000);
    TempFolder::Write(dir / "in", data);
    SocketPair pair;
    // Only the acknowledgement is fed; transfer must read it after the last chunk and leave
    // `ready` true.
    pair.feed(message(11));
    RecordingController controller(3, 1000);
    SendFileObject sender(dir / "in", 1000, &controller);
    ASSERT_TRUE(sender.ready);
    sender.transfer(*pair.socket);
    EXPECT_TRUE(sender.ready);
    std::string got, rest;
    // 1000 bytes over three steps: 334 + 334 + 332, the last chunk carrying what is left.
    EXPECT_EQ(chunkLengths(pair.drain(), &got, &rest), (std::vector<uint32_t>{334, 334, 332}));
    EXPECT_EQ(got, data);
    EXPECT_EQ(rest, "");
    ASSERT_EQ(controller.calls.size(), 3u);
    EXPECT_TRUE(controller.calls[0].first);
    EXPECT_FALSE(controller.calls[1].first);
    // After the first 334-byte chunk, 666 of the 1000 bytes are left when the controller is first
    // asked.
    EXPECT_EQ(controller.calls[0].bytesLeft, 666u);
}

// What follows the refused message is left in the stream: an ErrorReply is read whole first.
TEST(FileObject, SenderRefusesAMissingAck) {
    struct Row {
        const char* name;
        std::string answer;
    };
    const Row rows[] = {
        {"abort", message(13)},
        {"error reply", message(27, u32(11) + wire::str("disk full"))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder dir;
        TempFolder::Write(dir / "in", "abc");
        SocketPair pair;
        // The trailing "!" shows how much the sender read: only the refused message, read whole.
        pair.feed(row.answer + "!");
        RecordingController controller(1, 1000);
        SendFileObject sender(dir / "in", 3, &controller);
        try {
            sender.transfer(*pair.socket);
            FAIL();
        } catch (const SocketError& error) {
            // The error code 22 and a message starting "No ack", for an abort and an error reply
            // alike.
            EXPECT_EQ(error.error(), 22);
            EXPECT_EQ(std::string(error.what()).rfind("\nError:\nNo ack\n", 0), 0u);
        }
        char next = 0;
        // The "!" is still the next byte, so the sender did not read past the refused message.
        EXPECT_EQ(pair.socket->read(&next, 1, false), 1);
        EXPECT_EQ(next, '!');
    }
}

TEST(FileObject, ZeroByteSendSendsNoChunkAndWaitsForTheAck) {
    TempFolder dir;
    TempFolder::Write(dir / "empty", "");
    SocketPair pair;
    pair.feed(message(11));
    // No controller is given: a zero-byte send still waits for the acknowledgement, and no chunk
    // goes out.
    SendFileObject sender(dir / "empty", 0, nullptr);
    ASSERT_TRUE(sender.ready);
    sender.transfer(*pair.socket);
    EXPECT_TRUE(sender.ready);
    EXPECT_EQ(pair.drain(), "");
}

TEST(FileObject, ReceivesChunksAndAcknowledges) {
    TempFolder dir;
    const std::string data = wire::pattern(1000);
    SocketPair pair;
    pair.feed(wire::chunks(data, 334));
    RecordingController controller(3, 1000);
    // The folders sub/folder do not exist yet; the receiver creates them before the file.
    ReceiveFileObject receiver((dir / "sub/folder/out").c_str(), 1000, &controller);
    ASSERT_TRUE(receiver.ready) << receiver.errorText;
    receiver.transfer(*pair.socket);
    EXPECT_TRUE(receiver.ready);
    EXPECT_EQ(TempFolder::Read(dir / "sub/folder/out"), data);
    // After the last chunk the receiver sends the acknowledgement; substr(1) skips its seq byte.
    EXPECT_EQ(pair.drain().substr(1), message(11).substr(1));
    struct stat info {};
    ASSERT_EQ(::stat((dir / "sub/folder/out").c_str(), &info), 0);
    // The stored file has mode 0600 in its permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// One buffer serves every chunk of a transfer: chunks longer and shorter than the receive pieces,
// in any order, land whole and in place.
TEST(FileObject, ChunksOfChangingLengthsLandWhole) {
    TempFolder dir;
    // 300 KiB, 10 bytes, 600 KiB + 1 and 1 byte, so chunks are both much longer and much shorter
    // than each other.
    const std::vector<size_t> lengths = {300 * 1024, 10, 600 * 1024 + 1, 1};
    std::string data;
    std::string bytes;
    for (size_t length : lengths) {
        // Each piece continues the same pattern, so `data` equals wire::pattern of the total
        // length and a misplaced byte shows.
        const std::string piece = wire::pattern(data.size() + length).substr(data.size());
        bytes += message(14, u32(static_cast<uint32_t>(length)) + piece);
        data += piece;
    }
    SocketPair pair;
    pair.socket->setTimeoutMs(static_cast<int>(kPatientMs));
    // The bytes are fed on a thread of their own so the pair is drained by the receiver while they
    // are written.
    std::thread feeder([&] { pair.feed(bytes); });
    TransferController controller(1, kPatientMs);
    ReceiveFileObject receiver((dir / "out").c_str(), static_cast<uint32_t>(data.size()), &controller);
    ASSERT_TRUE(receiver.ready) << receiver.errorText;
    receiver.transfer(*pair.socket);
    feeder.join();
    EXPECT_TRUE(receiver.ready);
    // == instead of EXPECT_EQ keeps a mismatch from printing about 900 KiB of bytes.
    EXPECT_TRUE(TempFolder::Read(dir / "out") == data);
    EXPECT_EQ(pair.drain().substr(1), message(11).substr(1));
}

TEST(FileObject, ReceiveReplacesALongerFileWhole) {
    TempFolder dir;
    // The old file holds 5000 bytes; after receiving 1000, nothing of its tail may remain.
    TempFolder::Write(dir / "out", std::string(5000, 'x'));
    const std::string data = wire::pattern(1000);
    SocketPair pair;
    pair.feed(wire::chunks(data, 400));
    ReceiveFileObject receiver((dir / "out").c_str(), 1000, nullptr);
    ASSERT_TRUE(receiver.ready) << receiver.errorText;
    receiver.transfer(*pair.socket);
    EXPECT_TRUE(receiver.ready);
    EXPECT_EQ(TempFolder::Read(dir / "out"), data);
}

// A zero-byte receive reads nothing, makes no file and sends the acknowledgement at once.
TEST(FileObject, ZeroByteReceiveCreatesNoFileAndAcknowledgesAtOnce) {
    TempFolder dir;
    SocketPair pair;
    ReceiveFileObject receiver((dir / "none").c_str(), 0, nullptr);
    ASSERT_TRUE(receiver.ready);
    receiver.transfer(*pair.socket);
    EXPECT_TRUE(receiver.ready);
    EXPECT_FALSE(TempFolder::Exists(dir / "none"));
    EXPECT_EQ(pair.drain().substr(1), message(11).substr(1));
}

TEST(FileObject, ReceiverRefusesAChunkLongerThanExpected) {
    TempFolder dir;
    SocketPair pair;
    // The chunk claims 0x7FFFFFFF bytes against the 10 expected, with no data behind it.
    pair.feed(message(14, u32(0x7FFFFFFF)));
    ReceiveFileObject receiver((dir / "out").c_str(), 10, nullptr);
    try {
        receiver.transfer(*pair.socket);
        FAIL();
    } catch (const SocketError& error) {
        EXPECT_EQ(error.error(), 22);
    }
    // The refused chunk wrote nothing: all 10 bytes are still left.
    EXPECT_EQ(receiver.bytesLeft, 10u);
}

TEST(FileObject, ReceiverRefusesAnotherMessageType) {
    struct Row {
        const char* name;
        std::string answer;
        const char* expected;
    };
    const Row rows[] = {
        {"ack", std::string("\x05\x02\x00\x0b", 4),
         "\nError:\nReceiveFileObject::doData(): wrong header type (seq 5, rev 2, info 0, type 11)\n"},
        {"error reply", std::string("\x85\x02\x00\x1b", 4) + u32(11) + wire::str("no such track"),
         "\nError:\nReceiveFileObject::doData(): wrong header type (seq -123, rev 2, info 0, type 27)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder dir;
        SocketPair pair;
        pair.feed(row.answer + "!");
        ReceiveFileObject receiver((dir / "out").c_str(), 10, nullptr);
        try {
            receiver.transfer(*pair.socket);
            FAIL();
        } catch (const SocketError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(row.expected, 0), 0u) << error.what();
        }
        char next = 0;
        // The "!" is still readable, so the whole wrong message, body included, was read and
        // nothing after it.
        EXPECT_EQ(pair.socket->read(&next, 1, false), 1);
        EXPECT_EQ(next, '!');
    }
}

TEST(FileObject, TimeoutsAskTheControllerAndStopWhenItSaysSo) {
    TempFolder dir;
    SocketPair pair;
    // A 30 ms poll, so each time-out comes quickly; three time-outs are allowed and the fourth
    // stops.
    RecordingController controller(2, 30);
    controller.timeoutsAllowed = 3;
    ReceiveFileObject receiver((dir / "out").c_str(), 10, &controller);
    receiver.transfer(*pair.socket);
    EXPECT_FALSE(receiver.ready);
    EXPECT_EQ(receiver.errorText, "Transfer timed out");
    // Four calls: three time-outs answered true, then one answered false; only the first is marked
    // first.
    ASSERT_EQ(controller.calls.size(), 4u);
    EXPECT_TRUE(controller.calls[0].first);
    EXPECT_FALSE(controller.calls[3].first);
    EXPECT_EQ(pair.drain(), "");  // nothing is sent on a time-out
}

// 100 bytes over four steps is 25-byte chunks; the controller says stop at the second step.
TEST(FileObject, ControllerStopAfterAStepSendsAbort) {
    TempFolder dir;
    TempFolder::Write(dir / "in", wire::pattern(100));
    SocketPair pair;
    RecordingController controller(4, 1000);
    controller.stopAfter = 2;
    SendFileObject sender(dir / "in", 100, &controller);
    sender.transfer(*pair.socket);
    EXPECT_FALSE(sender.ready);
    // A stop by the controller leaves `ready` false with no error text.
    EXPECT_EQ(sender.errorText, "");
    std::string data, rest;
    // Exactly the two chunks sent before the stop, then the AbortMessage; substr(1) skips its seq
    // byte.
    EXPECT_EQ(chunkLengths(pair.drain(), &data, &rest), (std::vector<uint32_t>{25, 25}));
    EXPECT_EQ(rest.substr(1), message(13).substr(1));
}

// 50 bytes announced over two steps gives 25-byte chunks, but the file holds only 30: the first
// chunk goes out, reading the second fails.
TEST(FileObject, InputShorterThanAnnouncedAbortsWithoutUndefinedBytes) {
    TempFolder dir;
    TempFolder::Write(dir / "in", wire::pattern(30));
    SocketPair pair;
    TransferController controller(2, 1000);
    SendFileObject sender(dir / "in", 50, &controller);
    try {
        sender.transfer(*pair.socket);
        FAIL();
    } catch (const DebugException& error) {
        EXPECT_STREQ(error.what(), "\nError:\nError Reading Input File\n");
    }
    std::string data, rest;
    EXPECT_EQ(chunkLengths(pair.drain(), &data, &rest), (std::vector<uint32_t>{25}));
    // The failed read sent only whole chunks and then the AbortMessage, never a chunk padded with
    // unread bytes.
    EXPECT_EQ(rest.substr(1), message(13).substr(1));
}

// Reads everything the library side of pair writes, on a thread of its own, until it has been idle
// for a while after Stop: for transfers larger than a socket pair holds.
class Drain {
  public:
    // The lambda captures `this`; bytes_ and stop_ are declared before thread_ and so are built
    // before the thread starts.
    explicit Drain(const SocketPair& pair)
        : thread_([this, fd = pair.peer] {
              char buffer[65536];
              for (;;) {
                  // MSG_DONTWAIT keeps the loop from blocking, so it can see stop_ between reads.
                  const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                  if (got > 0) {
                      bytes_.append(buffer, static_cast<size_t>(got));
                  } else if (stop_) {
                      return;
                  } else {
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  }
              }
          }) {}
    // Everything read once the writer has finished.
    std::string Stop() {
        // Waits 50 ms so any bytes still on their way arrive before the stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop_ = true;
        thread_.join();
        // bytes_ is read only after join, so the reading thread no longer touches it.
        return bytes_;
    }

  private:
    std::string bytes_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Chunks go out a batch at a time, yet the wire is what one chunk at a time gave: the same chunks
// in order, and a stop or a file that ends early leaves exactly the chunks counted before it,
// then the AbortMessage. Batches are cut by the bytes they carry and by the chunks they hold.
TEST(FileObject, BatchesOfChunksKeepTheWireOfOneChunkAtATime) {
    const struct {
        const char* name;
        uint32_t size, held, steps;  // the size announced, the bytes the file holds, the steps
        int stopAfter;
        std::vector<uint32_t> lengths;  // the chunks expected on the wire
        bool aborted, readFailure;
    } rows[] = {
        {"one-byte chunks, more than a batch holds", 1000, 1000, 1000, 1 << 30,
         std::vector<uint32_t>(1000, 1), false, false},
        {"large chunks, several batches", 3000000, 3000000, 10, 1 << 30, std::vector<uint32_t>(10, 300000),
         false, false},
        {"a stop within the second batch", 3000000, 3000000, 10, 5, std::vector<uint32_t>(5, 300000), true,
         false},
        {"a file that ends within the third batch", 3000000, 2000000, 10, 1 << 30,
         std::vector<uint32_t>(6, 300000), true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder dir;
        const std::string data = wire::pattern(row.held);
        TempFolder::Write(dir / "in", data);
        SocketPair pair;
        pair.socket->setTimeoutMs(static_cast<int>(kPatientMs));
        // The acknowledgement is fed only when the transfer is expected to finish; aborted rows
        // never read one.
        if (!row.aborted) pair.feed(message(11));
        RecordingController controller(row.steps, kPatientMs);
        controller.stopAfter = row.stopAfter;
        SendFileObject sender(dir / "in", row.size, &controller);
        ASSERT_TRUE(sender.ready);
        // Started after the sender is built and before transfer, so the reader runs for the whole
        // upload.
        Drain drain(pair);
        bool threw = false;
        try {
            sender.transfer(*pair.socket);
        } catch (const DebugException& error) {
            threw = true;
            EXPECT_STREQ(error.what(), "\nError:\nError Reading Input File\n");
        }
        EXPECT_EQ(threw, row.readFailure);
        EXPECT_EQ(sender.ready, !row.aborted);
        std::string got, rest;
        EXPECT_EQ(chunkLengths(drain.Stop(), &got, &rest), row.lengths);
        // == instead of EXPECT_EQ keeps a mismatch from printing megabytes; `got` must be the
        // start of the file.
        EXPECT_TRUE(got == data.substr(0, got.size()));
        // A finished transfer leaves nothing after the chunks; an aborted one leaves exactly the
        // AbortMessage.
        EXPECT_EQ(rest.empty() ? std::string() : rest.substr(1), row.aborted ? message(13).substr(1) : "");
    }
}

TEST(FileObject, CreateFileReportsTheSystemError) {
    TempFolder dir;
    TempFolder::Write(dir / "plain", "x");
    try {
        // `plain` is a file, so creating plain/below fails with ENOTDIR.
        FileObject::createFile((dir / "plain/below").c_str());
        FAIL();
    } catch (const DebugException& error) {
        EXPECT_EQ(error.error(), ENOTDIR);
        EXPECT_EQ(std::string(error.what()).rfind("\nError:\nopen\n", 0), 0u);
    }
    // The receiver turns the same open failure into `ready` false and the error text, without
    // throwing.
    ReceiveFileObject receiver((dir / "plain/below").c_str(), 5, nullptr);
    EXPECT_FALSE(receiver.ready);
    EXPECT_EQ(receiver.errorText.rfind("\nError:\nopen\n", 0), 0u);
}

TEST(FileObject, DefaultControllerGoesOnAfterStepsAndStopsAtATimeout) {
    // The default controller has 10 steps and a 30000 ms poll time-out, goes on after a step and
    // stops at a time-out.
    EXPECT_EQ(defaultTransferController.steps, 10u);
    EXPECT_EQ(defaultTransferController.pollTimeoutMs, 30000u);
    EXPECT_TRUE(defaultTransferController.onEvent(true, nullptr, true));
    EXPECT_FALSE(defaultTransferController.onEvent(false, nullptr, true));
}

TEST(FileObject, ReceiverRefusesAChunkOfNoBytesBeforeTheEnd) {
    TempFolder dir;
    SocketPair pair;
    // Four bytes, then two chunks of no bytes while 6 are still due.
    pair.feed(message(14, u32(4) + "abcd") + message(14, u32(0)) + message(14, u32(0)));
    RecordingController controller(10, 200);
    ReceiveFileObject receiver((dir / "out").c_str(), 10, &controller);
    try {
        receiver.transfer(*pair.socket);
        FAIL() << receiver.errorText;
    } catch (const SocketError& error) {
        EXPECT_EQ(error.error(), EINVAL);
        EXPECT_NE(std::string(error.what()).find("FileData chunk of no bytes"), std::string::npos)
            << error.what();
    }
    // The four bytes were stored before the empty chunk was refused, so 6 bytes are left.
    EXPECT_EQ(receiver.bytesLeft, 6u);
}

// The receiver reads ahead, but never into the message after the transfer's last chunk.
TEST(FileObject, ReceiverLeavesWhatFollowsTheLastChunkInTheStream) {
    TempFolder dir;
    const std::string data = wire::pattern(5000);
    SocketPair pair;
    pair.feed(wire::chunks(data, 1234) + "NEXT");
    TransferController controller(10, 1000);
    ReceiveFileObject receiver((dir / "out").c_str(), 5000, &controller);
    receiver.transfer(*pair.socket);
    EXPECT_TRUE(receiver.ready);
    EXPECT_EQ(TempFolder::Read(dir / "out"), data);
    char next[4] = {};
    // All four bytes of "NEXT" are still waiting on the socket.
    ASSERT_EQ(pair.socket->read(next, 4, true), 4);
    EXPECT_EQ(std::string(next, 4), "NEXT");
    EXPECT_EQ(pair.drain().substr(1), message(11).substr(1));
}

namespace {

// Asks to abort from `afterMs` on. Its waits and the socket's are far longer, so only the abort
// can end a stalled transfer within half of them.
class AbortingController : public TransferController {
  public:
    // Ten steps and the long poll; aborts are asked for from afterMs after construction on.
    explicit AbortingController(int afterMs)
        : TransferController(10, kPatientMs),
          at_(std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs)) {}
    // Goes on after a step until the deadline; stops at any time-out.
    bool onEvent(bool event, FileObject*, bool) override { return event && !aborted(); }
    bool aborted() override { return std::chrono::steady_clock::now() >= at_; }

  private:
    std::chrono::steady_clock::time_point at_;
};

}  // namespace

TEST(FileObject, AStalledTransferEndsSoonAfterTheAbort) {
    struct Row {
        const char* name;
        bool send;
        std::string fed;  // what the peer sends; it reads nothing
        bool throws;      // ended inside a message: the stream cannot go on
    };
    const Row rows[] = {
        {"upload stalled inside a chunk", true, "", true},
        {"download stalled inside a chunk", false, message(14, u32(10) + "abcde"), true},
        {"download stalled between chunks", false, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder dir;
        // 8 MiB for the upload: the peer never reads, so the writes fill the pair and stall inside
        // a chunk.
        const uint32_t size = row.send ? 8u << 20 : 10u;
        if (row.send) TempFolder::Write(dir / "in", std::string(size, 'u'));
        SocketPair pair;
        pair.socket->setTimeoutMs(static_cast<int>(kPatientMs));
        if (!row.fed.empty()) pair.feed(row.fed);
        // The abort is asked for after 100 ms, far below kPatientMs.
        AbortingController controller(100);
        std::unique_ptr<FileObject> file;
        if (row.send) {
            file = std::make_unique<SendFileObject>(dir / "in", size, &controller);
        } else {
            file = std::make_unique<ReceiveFileObject>((dir / "out").c_str(), size, &controller);
        }
        ASSERT_TRUE(file->ready);
        const auto start = std::chrono::steady_clock::now();
        bool threw = false;
        try {
            file->transfer(*pair.socket);
        } catch (const SocketError& error) {
            threw = true;
            // A stall inside a message ends in ECANCELED.
            EXPECT_EQ(error.error(), ECANCELED) << error.what();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        // The transfer ended in less than half the patient wait, so the abort ended it, not a
        // time-out.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), kPatientMs / 2);
        EXPECT_EQ(threw, row.throws);
        // A transfer that did not throw must still end with `ready` false.
        EXPECT_FALSE(!threw && file->ready);
        if (!row.throws) {
            // Stopped between chunks, the receiver sends the AbortMessage, and the stream stays
            // usable.
            EXPECT_EQ(pair.drain().substr(1), message(13).substr(1));  // at a message boundary
        }
    }
}

// A chunk is read against one deadline, the socket's time-out from its first byte: a peer that
// sends part of a chunk at once and the rest one byte at a time, each byte well within the time-out,
// fails the download while bytes are still to come (the trickle lasts over ten time-outs), not
// once the last byte has trickled in.
TEST(FileObject, ADownloadChunkThatTricklesTimesOutAsOneRead) {
    struct Row {
        const char* name;
        size_t atOnce;  // bytes of the chunk's message sent at once; the rest trickle
    };
    const Row rows[] = {
        {"the body trickles", 4 + 4 + 50},
        {"the header and length trickle", 1},
    };
    // Each byte comes every 100 ms, within the 400 ms time-out; the 50-byte trickle lasts 5000 ms,
    // more than ten time-outs.
    constexpr int kTimeoutMs = 400;
    constexpr int kByteEveryMs = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder dir;
        SocketPair pair;
        pair.socket->setTimeoutMs(kTimeoutMs);
        const std::string chunk = message(14, u32(100) + wire::pattern(100));
        pair.feed(chunk.substr(0, row.atOnce));
        std::atomic<bool> done{false};
        std::atomic<size_t> sent{row.atOnce};
        std::thread trickle([&] {
            // Stops early once `done` is set, so the thread ends soon after the receiver gives up.
            for (; sent < chunk.size() && !done; ++sent) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kByteEveryMs));
                ::send(pair.peer, chunk.data() + sent, 1, MSG_NOSIGNAL);
            }
        });
        RecordingController controller(1, kPatientMs);
        ReceiveFileObject receiver((dir / "out").c_str(), 100, &controller);
        ASSERT_TRUE(receiver.ready);
        int error = 0;
        try {
            receiver.transfer(*pair.socket);
        } catch (const SocketError& e) {
            error = e.error();
        }
        // Read before `done` is set, so it records how much had been sent when the transfer ended.
        const size_t sentBeforeTheEnd = sent;
        done = true;
        trickle.join();
        EXPECT_EQ(error, ETIMEDOUT);
        // The failure came while bytes of the 108-byte message were still to come.
        EXPECT_LT(sentBeforeTheEnd, chunk.size());
    }
}

namespace {

// A loopback TCP connection: the library's Socket on one end, a plain descriptor on the other.
struct TcpPair {
    TcpPair() {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(0x7F00013Cu);  // 127.0.1.60, any port
        socklen_t length = sizeof where;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length) != 0)
            throw std::runtime_error("listen");
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
            throw std::runtime_error("connect");
        // The accepted end is kept as a plain descriptor; the connecting end goes to the library's
        // Socket.
        peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
        socket = std::make_unique<Socket>(kStreamSocket, fd);
    }
    ~TcpPair() {
        if (peer >= 0) ::close(peer);
    }
    // Reads TCP_CORK from the library's end; `on` starts at 1, so a failed getsockopt also reads
    // as corked.
    bool corked() const {
        int on = 1;
        socklen_t size = sizeof on;
        ::getsockopt(socket->getFd(), IPPROTO_TCP, TCP_CORK, &on, &size);
        return on != 0;
    }
    std::unique_ptr<Socket> socket;
    int peer = -1;
};

}  // namespace

// An upload's chunks are held back only while it runs: whatever ends it, nothing stays corked.
TEST(FileObject, UploadReleasesItsChunksHeldBackOnEveryEnd) {
    enum class End { Acknowledged, StoppedByTheController, PeerGone };
    // Each way an upload can end: the acknowledgement arrives, the controller stops at the first
    // step, or the peer has closed.
    for (End end : {End::Acknowledged, End::StoppedByTheController, End::PeerGone}) {
        SCOPED_TRACE(static_cast<int>(end));
        TempFolder dir;
        TempFolder::Write(dir / "in", wire::pattern(4000));
        TcpPair pair;
        if (end == End::Acknowledged) {
            const std::string ack = message(11);
            // The acknowledgement is sent before transfer starts, and stays waiting on the socket.
            ASSERT_EQ(::send(pair.peer, ack.data(), ack.size(), MSG_NOSIGNAL), 4);
        }
        if (end == End::PeerGone) {
            ::close(pair.peer);
            // Set to -1 so the destructor does not close the descriptor again.
            pair.peer = -1;
        }
        RecordingController controller(4, 1000);
        if (end == End::StoppedByTheController) controller.stopAfter = 1;
        SendFileObject sender(dir / "in", 4000, &controller);
        try {
            sender.transfer(*pair.socket);
        } catch (const SocketError&) {
            // Only the closed peer may end the upload with an exception.
            EXPECT_EQ(end, End::PeerGone);
        } catch (const DebugException&) {
            EXPECT_EQ(end, End::PeerGone);
        }
        if (end != End::PeerGone) {
            // With the peer still there, `ready` is true only for the acknowledged upload.
            EXPECT_EQ(sender.ready, end == End::Acknowledged);
        }
        // Whatever ended the upload, TCP_CORK is off afterwards.
        EXPECT_FALSE(pair.corked());
    }
}
