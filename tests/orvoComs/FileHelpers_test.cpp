/*
 * Checks the file helpers on the serving and requesting side against wire bytes. Most tests feed a
 * SocketPair with prepared messages, call one helper, then compare what it wrote back, what it
 * printed and what it left on disk. The PeerNames fixture builds a base folder holding a file, a
 * symlink and a hard link to a file beside it, and a FIFO. Its tests run thirteen unsafe names
 * through receiveFile, serveFileRequest and removeFile, and check after each that nothing inside
 * or outside the base folder changed. One test runs a serving loop on a thread and sends and
 * fetches whole files through it.
 */
#include "FileHelpers.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "DebugException.h"
#include "LoopbackDiscovery.h"
#include "Socket.h"
#include "SocketPair.h"
#include "TcpSocket.h"
#include "TempFolder.h"
#include "TransferController.h"
#include "WhatOf.h"
#include "WireBytes.h"

using namespace orvo;
using wire::Bytes;
using wire::message;
using wire::str;
using wire::u32;

namespace {

// The type the tests' serving loop takes as "remove this file"; the library leaves it to the loop.
constexpr uint8_t kRemoveRequest = 3;

// A header with rev 2 and the given type, for calling a helper whose header has already been read;
// every other field keeps MessageHeader's default.
MessageHeader headerOf(uint8_t type) {
    MessageHeader header;
    header.rev = 2;
    header.type = type;
    return header;
}

// The body of a FileMessage (after its header).
Bytes fileFields(const std::string& name, uint32_t size) {
    // The name as wire::str followed by the 32-bit size, the same layout a FileMessage and a file
    // request carry.
    return str(name) + u32(size);
}

// `bytes` with the seq byte of each message cleared; `lengths` are the messages' lengths in order.
Bytes withoutSeq(Bytes bytes, const std::vector<size_t>& lengths) {
    // Offset of the current message's first byte, which is its seq byte; it advances by each
    // length in turn, so lengths {22, 13, 13} clear bytes 0, 22 and 35.
    size_t at = 0;
    for (size_t length : lengths) {
        // A length list that runs past the end of `bytes` clears nothing beyond it, so a short
        // reply compares unequal instead of writing out of range.
        if (at < bytes.size()) bytes[at] = '\0';
        at += length;
    }
    // Tests compare both sides through this because the seq byte the library writes is not known
    // in advance.
    return bytes;
}

// Two library sockets connected to each other.
struct LinkedSockets {
    // A UNIX stream socketpair wrapped in the library's Socket on both ends, so a real serving
    // loop can run on one end and a client on the other.
    LinkedSockets() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            throw std::runtime_error("socketpair");
        client = std::make_unique<Socket>(kStreamSocket, fds[0]);
        server = std::make_unique<Socket>(kStreamSocket, fds[1]);
    }
    std::unique_ptr<Socket> client;
    std::unique_ptr<Socket> server;
};

// A file server's loop over the helpers, serving from `base` until a ByeMessage or a failed read;
// the result of each request served, in order.
std::vector<bool> serveUntilBye(Socket& socket, const std::string& base, TransferController* controller) {
    // One entry per request served, true when the helper reported success.
    std::vector<bool> results;
    for (;;) {
        // Each pass reads a new header and hands the rest of the message to the helper for its
        // type; the helpers read only the body.
        const MessageHeader header = readHeader(socket);
        switch (header.type) {
            case kFileMessageType:
                results.push_back(receiveFile(header, socket, controller, base));
                break;
            case kFileRequestType:
                results.push_back(serveFileRequest(header, socket, controller, base));
                break;
            case kRemoveRequest:
                results.push_back(removeFile(header, socket, base));
                break;
            // Any other type ends the loop, so sendBye from the client stops the thread and a read
            // failure does too.
            default:  // ByeMessage, or the connection failed
                return results;
        }
    }
}

// Each size is sent to the serving thread with sendFile and fetched back with getFile, so every
// round makes two requests.
TEST(FileHelpers, FilesGoToAServingPeerAndComeBackWhole) {
    TempFolder dir;
    const std::string base = dir / "served";
    ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
    TransferController controller(4, 5000);
    LinkedSockets link;
    std::vector<bool> served;
    // The serving loop shares `controller` with the client calls; `served` is read only after
    // join.
    std::thread server([&] { served = serveUntilBye(*link.server, base, &controller); });

    // One byte, a single 4096-byte block, and 3 * 65536 + 7 bytes, which does not end on a
    // 65536-byte boundary.
    const size_t sizes[] = {1, 4096, 3 * 65536 + 7};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string name = "copy-" + std::to_string(size) + ".bin";
        const Bytes data = wire::pattern(size);
        TempFolder::Write(dir / "out.bin", data);
        // The local file out.bin is announced under `name`, so the copy lands at base/name, not
        // under the local path.
        EXPECT_TRUE(sendFile((dir / "out.bin").c_str(), *link.client, name.c_str(), &controller));
        EXPECT_EQ(TempFolder::Read(base + "/" + name), data);
        getFile(name.c_str(), *link.client, (dir / "back.bin").c_str(), &controller);
        EXPECT_EQ(TempFolder::Read(dir / "back.bin"), data);
    }
    sendBye(*link.client);
    server.join();
    // Three sizes times two requests (one receive, one serve) gives six results, all expected
    // true.
    EXPECT_EQ(served, std::vector<bool>(6, true));
}

// A base folder with one file and a link to a file beside it, outside.
class PeerNames : public ::testing::Test {
  protected:
    // base/link is a symlink and base/hardlink a hard link, both to outside.bin; base/fifo is a
    // FIFO. Each row name below tries to reach one of these or to leave the folder.
    void SetUp() override {
        base = dir / "base";
        ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
        TempFolder::Write(dir / "outside.bin", "secret");
        TempFolder::Write(base + "/inside.bin", "inside");
        ASSERT_EQ(::symlink((dir / "outside.bin").c_str(), (base + "/link").c_str()), 0);
        ASSERT_EQ(::link((dir / "outside.bin").c_str(), (base + "/hardlink").c_str()), 0);
        ASSERT_EQ(::mkfifo((base + "/fifo").c_str(), 0600), 0);
    }
    // Nothing outside the base folder changed, and the base folder holds what it held.
    void expectUntouched() {
        // outside.bin still holds "secret", no new.bin appeared beside base, no base/sub was made,
        // inside.bin is intact and base/link is still a symlink (lstat, not stat, so the link
        // itself is checked).
        EXPECT_EQ(TempFolder::Read(dir / "outside.bin"), "secret");
        EXPECT_FALSE(TempFolder::Exists(dir / "new.bin"));
        EXPECT_FALSE(TempFolder::Exists(base + "/sub"));
        EXPECT_EQ(TempFolder::Read(base + "/inside.bin"), "inside");
        struct stat info {};
        EXPECT_EQ(::lstat((base + "/link").c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
    struct Row {
        const char* label;
        std::string name;
    };
    // Thirteen names, each to be refused: empty, dot names, paths climbing out, absolute paths, a
    // subfolder, a backslash form, the symlink, the hard link, the FIFO, and a name one byte past
    // NAME_MAX.
    std::vector<Row> rows() const {
        return {{"empty", ""},
                {"parent folder", ".."},
                {"this folder", "."},
                {"up and out", "../outside.bin"},
                {"up and new", "../new.bin"},
                {"absolute", dir / "outside.bin"},
                {"absolute new", dir / "new.bin"},
                {"into a subfolder", "sub/new.bin"},
                {"backslash", "..\\outside.bin"},
                {"link leading out", "link"},
                {"hard link to a file outside", "hardlink"},
                {"a FIFO", "fifo"},
                {"longer than a file name can be", std::string(NAME_MAX + 1, 'n')}};
    }

    TempFolder dir;
    std::string base;
    // Four steps, 2000 ms poll time-out, shared by every test in the fixture.
    TransferController controller{4, 2000};
};

TEST_F(PeerNames, ReceivingUnderAnUnsafeNameIsRefusedAndNothingIsAcknowledged) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.label);
        SocketPair pair;
        // The FileMessage body announces 6 bytes and a FileData chunk of "hacked" follows, so a
        // helper that took the name would have data to write.
        pair.feed(fileFields(row.name, 6) + message(14, u32(6) + "hacked"));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(receiveFile(headerOf(kFileMessageType), *pair.socket, &controller, base));
        const std::string printed = testing::internal::GetCapturedStdout();
        // The refusal is printed on stdout in two parts, the general "Unable to receive file"
        // prefix and the "refused: " reason.
        EXPECT_NE(printed.find("Unable to receive file: File name "), std::string::npos) << printed;
        EXPECT_NE(printed.find("refused: "), std::string::npos) << printed;
        // Nothing at all went back to the peer, so the sender never sees an acknowledgement for a
        // refused name.
        EXPECT_EQ(pair.drain(), "");
        expectUntouched();
    }
}

TEST_F(PeerNames, ServingAnUnsafeNameIsAnsweredWithAnErrorAndReadsNothing) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.label);
        SocketPair pair;
        pair.feed(fileFields(row.name, 0));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(serveFileRequest(headerOf(kFileRequestType), *pair.socket, &controller, base));
        const std::string printed = testing::internal::GetCapturedStdout();
        // The printed refusal ends in a newline; what is left after dropping it must be the exact
        // text sent to the peer.
        ASSERT_GT(printed.size(), 1u);
        const std::string refusal = printed.substr(0, printed.size() - 1);
        // The reply is an error reply whose text is the printed refusal; substr(1) skips the seq
        // byte on both sides.
        EXPECT_EQ(pair.drain().substr(1), message(27, u32(22) + str(refusal)).substr(1));
        expectUntouched();
    }
}

TEST_F(PeerNames, RemovingAnUnsafeNameIsRefused) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.label);
        SocketPair pair;
        pair.feed(fileFields(row.name, 0));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(removeFile(headerOf(kRemoveRequest), *pair.socket, base));
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("refused: "), std::string::npos) << printed;
        expectUntouched();
    }
}

// The name served and received turns into a link leading out, and back, all the while: whatever it
// is when the helper looks, nothing outside the base folder is ever read, written or emptied.
TEST_F(PeerNames, ANameSwappedForALinkAfterItsCheckNeverLeadsOut) {
    // `staged` is prepared beside `path` and renamed over it, so at any instant `path` is either a
    // plain file or a symlink to outside.bin, never missing.
    const std::string name = "swapped", path = base + "/" + name, staged = base + "/staged";
    TempFolder::Write(path, "inside");
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        // Alternates each pass: a symlink to outside.bin, then a plain file holding "inside", each
        // renamed onto `path`.
        for (bool toLink = true; !stop; toLink = !toLink) {
            if (toLink) {
                ::symlink((dir / "outside.bin").c_str(), staged.c_str());
            } else if (FILE* file = std::fopen(staged.c_str(), "wb")) {
                std::fputs("inside", file);
                std::fclose(file);
            }
            ::rename(staged.c_str(), path.c_str());
        }
    });
    testing::internal::CaptureStdout();
    // The loop runs at most 1000 rounds and stops at the first round that leaks or damages.
    int leaked = 0, damaged = 0;
    for (int round = 0; round < 1000 && leaked + damaged == 0; ++round) {
        SocketPair served;
        // The request is followed by an acknowledgement so that a serve which announces a file can
        // finish without waiting.
        served.feed(fileFields(name, 0) + message(11));
        serveFileRequest(headerOf(kFileRequestType), *served.socket, &controller, base);
        // "secret" appearing anywhere in the reply means the served bytes came from outside.bin
        // through the link.
        if (served.drain().find("secret") != std::string::npos) ++leaked;
        SocketPair received;
        received.feed(fileFields(name, 6) + message(14, u32(6) + "hacked"));
        receiveFile(headerOf(kFileMessageType), *received.socket, &controller, base);
        // A receive that followed the link would have replaced outside.bin's content with
        // "hacked".
        if (TempFolder::Read(dir / "outside.bin") != "secret") ++damaged;
    }
    stop = true;
    swapper.join();
    // Capture was on for the whole loop so the helpers' refusals do not clutter the output; the
    // text is discarded.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(leaked, 0);
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(TempFolder::Read(dir / "outside.bin"), "secret");
}

// As a sent missing file, it is made empty, but announced under the name the peer asked for.
TEST_F(PeerNames, AMissingRequestedFileIsAnnouncedUnderTheRequestedName) {
    SocketPair pair;
    // missing.bin does not exist under base; the fed acknowledgement lets the serve finish.
    pair.feed(fileFields("missing.bin", 0) + message(11));  // the request, then the acknowledgement
    testing::internal::CaptureStdout();
    EXPECT_TRUE(serveFileRequest(headerOf(kFileRequestType), *pair.socket, &controller, base));
    testing::internal::GetCapturedStdout();
    // The announcement names "missing.bin" with size 0, the name the peer asked for, not a path
    // under base.
    const Bytes announcement = message(1, fileFields("missing.bin", 0));
    EXPECT_EQ(withoutSeq(pair.drain(), {announcement.size()}),
              withoutSeq(announcement, {announcement.size()}));
    // Serving the missing name left an empty file in its place under base.
    EXPECT_EQ(TempFolder::Read(base + "/missing.bin"), "");
}

TEST_F(PeerNames, RemovingAPlainNameDeletesOnlyThatFile) {
    SocketPair pair;
    // Two request bodies are queued; the first call reads the first, the second call reads the
    // second.
    pair.feed(fileFields("inside.bin", 0) + fileFields("missing.bin", 0));
    EXPECT_TRUE(removeFile(headerOf(kRemoveRequest), *pair.socket, base));
    EXPECT_FALSE(TempFolder::Exists(base + "/inside.bin"));
    // missing.bin is absent, so the second removal reports failure.
    EXPECT_FALSE(removeFile(headerOf(kRemoveRequest), *pair.socket, base));
    EXPECT_EQ(TempFolder::Read(dir / "outside.bin"), "secret");
}

TEST_F(PeerNames, ReceivingARefusedSizeIsNotAcknowledged) {
    SocketPair pair;
    // A size of 0x20000001, one byte over 512 MiB, with no data after it.
    pair.feed(fileFields("big.bin", 0x20000001));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(receiveFile(headerOf(kFileMessageType), *pair.socket, &controller, base));
    const std::string printed = testing::internal::GetCapturedStdout();
    // The refusal goes to stdout only; stderr stays empty.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(printed.find("Unable to receive file: "), std::string::npos) << printed;
    EXPECT_EQ(pair.drain(), "");  // no AckMessage: the sender must not take it as received
    EXPECT_FALSE(TempFolder::Exists(base + "/big.bin"));
}

// sendFile on a path that does not exist still succeeds: it creates the file empty with mode 0600
// and announces it with size 0.
TEST(FileHelpers, SendingAMissingFileCreatesItEmptyAndAnnouncesItByItsLocalPath) {
    TempFolder dir;
    const std::string path = dir / "missing.bin";
    SocketPair pair;
    pair.feed(message(11));  // the receiver's acknowledgement, waited for
    TransferController controller(4, 2000);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(sendFile(path.c_str(), *pair.socket, "remote.bin", &controller));
    const std::string printed = testing::internal::GetCapturedStdout();
    // Here the announced name is the local path, not "remote.bin".
    const Bytes announcement = message(1, fileFields(path, 0));
    EXPECT_EQ(withoutSeq(pair.drain(), {announcement.size()}),
              withoutSeq(announcement, {announcement.size()}));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0);
    // Only the permission bits are compared, so the file type bits of st_mode do not matter.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(printed.find("created empty file " + path + "\n"), std::string::npos) << printed;
}

TEST(FileHelpers, SendingUnderARemoteNameReadsTheLocalFile) {
    TempFolder dir;
    TempFolder::Write(dir / "local.bin", "0123456789");
    SocketPair pair;
    // Only the acknowledgement is fed; sendFile waits for it after the last chunk.
    pair.feed(message(11));
    TransferController controller(2, 2000);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(sendFile((dir / "local.bin").c_str(), *pair.socket, "remote.bin", &controller));
    const std::string printed = testing::internal::GetCapturedStdout();
    // Ten bytes over two steps gives two 5-byte chunks after the announcement carrying
    // "remote.bin" and size 10.
    const Bytes expected = message(1, fileFields("remote.bin", 10)) + message(14, u32(5) + "01234") +
                           message(14, u32(5) + "56789");
    // The wire lengths of the three messages in `expected`, so withoutSeq clears each seq byte and
    // nothing else.
    const std::vector<size_t> lengths = {22, 13, 13};
    EXPECT_EQ(withoutSeq(pair.drain(), lengths), withoutSeq(expected, lengths));
    EXPECT_NE(printed.find("Sending " + (dir / "local.bin") + ", 10 bytes\n"), std::string::npos) << printed;
}

TEST(FileHelpers, SendingNeverEmptiesAFileItCannotAnnounce) {
    TempFolder dir;
    const std::string path = dir / "huge.bin";
    // 2^32 + 1 bytes, a sparse file made by truncate, so the test uses no real disk space.
    const off_t size = (off_t{1} << 32) + 1;  // too big for the protocol's 32-bit size
    { std::ofstream touch(path); }
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
    SocketPair pair;
    TransferController controller(4, 2000);
    try {
        // The call must throw; reaching the next line means it sent something.
        sendFile(path.c_str(), *pair.socket, nullptr, &controller);
        ADD_FAILURE() << "sent";
    } catch (const DebugException& error) {
        // The error text starts with the creat failure and the error is EEXIST: the file is
        // neither recreated nor emptied, and it keeps its full size.
        EXPECT_EQ(std::string(error.what()).rfind("\nError:\ncreat\n", 0), 0u) << error.what();
        EXPECT_EQ(error.error(), EEXIST);
    }
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, size);
    EXPECT_EQ(pair.drain(), "");
}

// Each answer leaves getFile nothing to store, and every row must fail before a local file exists.
TEST(FileHelpers, GetFileFailsBeforeCreatingAFileWhenTheAnswerIsNoFile) {
    struct Row {
        const char* label;
        Bytes answer;
    };
    // An error reply, a bare acknowledgement, and an announcement of one byte over 512 MiB.
    const Row rows[] = {
        {"an error reply", message(27, u32(2) + str("File not found"))},
        {"an acknowledgement", message(11)},
        {"a size above 512 MiB", message(1, fileFields("x.bin", 0x20000001))},
    };
    TempFolder dir;
    TransferController controller(4, 2000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        SocketPair pair;
        pair.feed(row.answer);
        testing::internal::CaptureStderr();
        EXPECT_EQ(whatOf([&] { getFile("x.bin", *pair.socket, (dir / "x.bin").c_str(), &controller); }),
                  "\nError:\nget file failed\nInvalid argument");
        testing::internal::GetCapturedStderr();
        // getFile sent exactly one request naming x.bin with size 0 before reading the answer.
        const Bytes request = message(2, fileFields("x.bin", 0));
        EXPECT_EQ(pair.drain().substr(1), request.substr(1));
        EXPECT_FALSE(TempFolder::Exists(dir / "x.bin"));
    }
}

TEST(FileHelpers, GetFileThatCannotBeStoredSaysWhy) {
    TempFolder dir;
    SocketPair pair;
    pair.feed(message(1, fileFields("x.bin", 3)) + message(14, u32(3) + "abc"));
    TransferController controller(4, 2000);
    TempFolder::Write(dir / "a-file", "");
    // a-file is a plain file, so opening a-file/x.bin fails while creating the target.
    const std::string where = dir / "a-file/x.bin";  // a file where a folder should be
    const std::string what = whatOf([&] { getFile("x.bin", *pair.socket, where.c_str(), &controller); });
    // The text starts with "get file failed: " and then carries the nested open error, so the
    // reason reaches the caller.
    EXPECT_EQ(what.rfind("\nError:\nget file failed: \nError:\nopen\n", 0), 0u) << what;
}

TEST(FileHelpers, FreeSpaceOfAPath) {
    SocketPair pair;
    // The first answer carries 1234 and serves the first call; the second answer is an error
    // reply, waiting for the second call.
    pair.feed(message(20, u32(1234)) + message(27, u32(5) + str("no")));
    EXPECT_EQ(getFreeSpaceByPath(*pair.socket, "/music"), 1234u);
    // The request carries the path "/music"; substr(1) skips its seq byte.
    EXPECT_EQ(pair.drain().substr(1), message(19, str("/music")).substr(1));
    // The error reply turns into an exception ending in "Invalid argument".
    EXPECT_EQ(whatOf([&] { getFreeSpaceByPath(*pair.socket, "/music"); }),
              "\nError:\nget free space failed\nInvalid argument");
}

TEST(FileHelpers, ConnectToOnlyServerWithNoServerFailsWithoutConnecting) {
    LoopbackDiscovery discovery;
    // The test proceeds only while discovery.held() is true.
    ASSERT_TRUE(discovery.held());
    TcpSocket socket;
    EXPECT_EQ(whatOf([&] { connectToOnlyServer(socket); }),
              "\nError:\nNo server responded\nInvalid argument");
    // A port of 0 means the socket never connected.
    EXPECT_EQ(socket.getPort(), 0);
}

}  // namespace
