#include "Socket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "ComsSettings.h"
#include "DebugException.h"
#include "PatientTimeouts.h"
#include "Poll.h"
#include "SocketError.h"
#include "SocketPair.h"
#include "TcpSocket.h"
#include "WhatOf.h"

using namespace orvo;

namespace {

double secondsOf(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr int kSlowReaderPauseMs = 50;

// A pair whose socket holds little (a small send buffer) and whose peer, while it reads, takes 4 KB
// after each pause (80 KB/s at 50 ms), until destroyed.
struct SlowReader {
    explicit SlowReader(int pauseMs, bool reads = true) {
        const int sendBuffer = 4 << 10;
        ::setsockopt(pair.socket->getFd(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        if (!reads) return;
        thread = std::thread([this, pauseMs] {
            char piece[4 << 10];
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                if (::recv(pair.peer, piece, sizeof piece, MSG_DONTWAIT) == 0) return;
            }
        });
    }
    ~SlowReader() {
        done = true;
        if (thread.joinable()) thread.join();
    }
    SlowReader(const SlowReader&) = delete;
    SlowReader& operator=(const SlowReader&) = delete;

    SocketPair pair;
    std::atomic<bool> done{false};
    std::thread thread;
};

}  // namespace

TEST(DebugException, MessageCarriesTextAndSystemText) {
    EXPECT_STREQ(DebugException("plain", 0, __FILE__, __LINE__).what(), "\nError:\nplain\n");
    EXPECT_STREQ(DebugException("bad", 22, nullptr, 0).what(), "\nError:\nbad\nInvalid argument");
    EXPECT_EQ(ComsSettings{}.socketTimeoutMs, 30000);
}

TEST(Socket, BadRangesAreRefused) {
    SocketPair pair;
    char byte = 0;
    EXPECT_EQ(whatOf([&] { pair.socket->send(&byte, 0, 0); }), "\nError:\nrange\nInvalid argument");
    EXPECT_THROW(pair.socket->recv(nullptr, 4, 0), SocketError);
    EXPECT_THROW(pair.socket->recvFrom(&byte, -1, 0), SocketError);
}

TEST(Socket, ReadWaitAllOnAnUntimedSocketTimesOutAtOnce) {
    SocketPair pair;
    pair.socket->setUntimed();
    char buffer[4];
    try {
        pair.socket->read(buffer, 4, true);
        FAIL();
    } catch (const SocketError& error) {
        EXPECT_EQ(error.error(), kTimedOutError);
        EXPECT_EQ(std::string(error.what()).rfind("\nError:\nRead timed out\n", 0), 0u);
    }
}

TEST(Socket, ReadFailsAtOnceWhenThePeerClosesEarly) {
    SocketPair pair;
    pair.socket->setTimeoutMs(static_cast<int>(kPatientMs));
    pair.feed("abcd");
    pair.closePeer();
    char buffer[8];
    std::string what;
    const double took = secondsOf([&] { what = whatOf([&] { pair.socket->read(buffer, 8, true); }); });
    EXPECT_EQ(what.rfind("\nError:\nConnection closed\n", 0), 0u) << what;
    EXPECT_LT(took, kPatientMs / 2000.0);  // not at the time-out
}

TEST(Socket, ReadTimesOutWithinTheSocketTimeout) {
    const DefaultSocketTimeout patient(kPatientMs);
    SocketPair pair;
    pair.socket->setTimeoutMs(300);
    pair.feed("ab");
    char buffer[4];
    std::string what;
    const double took = secondsOf([&] { what = whatOf([&] { pair.socket->read(buffer, 4, true); }); });
    EXPECT_EQ(what.rfind("\nError:\nRead timed out\n", 0), 0u) << what;
    EXPECT_LT(took, kPatientMs / 2000.0);  // the socket's own time-out, not the default
}

TEST(Socket, ReadWaitAllCollectsPiecesFromASlowPeer) {
    SocketPair pair;
    std::thread writer([&] {
        for (const char* piece : {"ab", "cd", "ef"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pair.feed(piece);
        }
    });
    char buffer[6];
    EXPECT_EQ(pair.socket->read(buffer, 6, true), 6);
    writer.join();
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
}

// However short the time-out, a socket that is ready when the wait starts moves its bytes: the
// deadline allows at least one wait.
TEST(Socket, AShortTimeoutStillAllowsOneReadyWait) {
    for (int timeoutMs : {1, 2}) {
        SCOPED_TRACE(timeoutMs);
        SocketPair pair;
        pair.socket->setTimeoutMs(timeoutMs);
        pair.feed("abcd");
        char got[4];
        EXPECT_EQ(pair.socket->read(got, 4, true), 4);
        EXPECT_EQ(std::string(got, 4), "abcd");
        EXPECT_EQ(pair.socket->writeAll("wxyz", 4), 4);
        EXPECT_EQ(pair.drain(), "wxyz");
    }
}

TEST(Socket, WriteAllTimesOutWhenThePeerStopsReading) {
    const DefaultSocketTimeout patient(kPatientMs);
    SocketPair pair;
    pair.socket->setTimeoutMs(300);
    const std::string big(8 << 20, 'x');
    std::string what;
    const double took = secondsOf(
        [&] { what = whatOf([&] { pair.socket->writeAll(big.data(), static_cast<int>(big.size())); }); });
    EXPECT_EQ(what.rfind("\nError:\nWrite timed out\n", 0), 0u) << what;
    EXPECT_LT(took, kPatientMs / 2000.0);  // the socket's own time-out, not the default
}

// A peer that reads, though too slowly, times the write out as one that reads nothing: the whole
// write shares one limit. The socket holds little (a small send buffer), and the reader takes a
// little at a time, so the write would last many times its limit.
TEST(Socket, WriteAllTimesOutWhenThePeerReadsTooSlowly) {
    const DefaultSocketTimeout patient(kPatientMs);
    SlowReader reader(kSlowReaderPauseMs);
    reader.pair.socket->setTimeoutMs(1000);
    const std::string big(1 << 20, 'x');  // 12 s at the reader's pace
    std::string what;
    const double took = secondsOf([&] {
        what = whatOf([&] { reader.pair.socket->writeAll(big.data(), static_cast<int>(big.size())); });
    });
    EXPECT_EQ(what.rfind("\nError:\nWrite timed out\n", 0), 0u) << what;
    EXPECT_LT(took, kPatientMs / 2000.0);  // its own limit, not the default
}

// The abort is asked at least once a slice of wall time, however often the socket is ready: a peer
// that sends a byte at a time, or takes a little at a time, never keeps it from being asked.
TEST(Socket, ATricklingPeerLeavesTheAbortAsked) {
    const DefaultSocketTimeout patient(kPatientMs);
    for (bool reading : {true, false}) {
        SCOPED_TRACE(reading ? "a read from a peer that trickles" : "a write to a peer that reads slowly");
        SlowReader reader(kSlowReaderPauseMs, !reading);
        Socket& socket = *reader.pair.socket;
        std::atomic<bool> aborted{false};
        socket.setAbortCheck([&] { return aborted.load(); });
        std::atomic<bool> trickling{reading};
        std::thread trickler([&] {
            while (trickling) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (::send(reader.pair.peer, "x", 1, MSG_NOSIGNAL) != 1) return;
            }
        });
        std::thread aborter([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            aborted = true;
        });
        std::vector<char> buffer(1 << 20);  // 1 MB: hours of trickle, 12 s of slow reading
        int error = 0;
        const double took = secondsOf([&] {
            try {
                if (reading) {
                    socket.read(buffer.data(), static_cast<int>(buffer.size()), true);
                } else {
                    socket.writeAll(buffer.data(), static_cast<int>(buffer.size()));
                }
            } catch (const SocketError& e) {
                error = e.error();
            }
        });
        trickling = false;
        aborter.join();
        trickler.join();
        EXPECT_EQ(error, kAbortedError);
        EXPECT_LT(took, 6.0);  // generous: the abort comes after 0.3 s, the transfer would take 12 s or more
    }
}

TEST(Socket, WriteToAClosedPeerFailsWithoutSignal) {
    SocketPair pair;
    pair.closePeer();
    const char data[] = "hello";
    EXPECT_THROW(pair.socket->writeAll(data, 5), SocketError);  // EPIPE, not SIGPIPE
}

TEST(Socket, UnresolvableHostIsASocketError) {
    Socket socket(kStreamSocket);
    const std::string what = whatOf([&] { socket.associate("no host!", 6732); });
    EXPECT_EQ(what.rfind("\nError:\ngethostbyname: \n", 0), 0u) << what;
}

TEST(Socket, AssociateAndAddresses) {
    Socket socket(kDatagramSocket, "127.0.1.9", 9797);
    EXPECT_EQ(socket.getAddress(), 0x7F000109u);
    EXPECT_EQ(socket.getPort(), 9797);
    socket.associate(nullptr, 5);
    EXPECT_EQ(socket.getAddress(), 0u);
    EXPECT_THROW(socket.listen(1), SocketError);
    EXPECT_THROW(socket.accept(), SocketError);
}

TEST(Socket, CloseThenDestroyClosesOnce) {
    auto socket = std::make_unique<Socket>(kStreamSocket);
    const int fd = socket->getFd();
    EXPECT_EQ(socket->close(), 0);
    SocketPair other;  // takes the lowest free number, the one just closed
    ASSERT_EQ(other.socket->getFd(), fd);
    socket.reset();
    EXPECT_GE(fcntl(fd, F_GETFD), 0);
}

TEST(Socket, TcpConnectAcceptAndTalk) {
    TcpSocket listener;
    const int on = 1;
    listener.setsockopt(SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on, SOL_SOCKET);
    listener.bind(0x7F000102u, 6732);  // 127.0.1.2
    listener.listen(1);                // before the client connects; acceptConnection listens again
    std::unique_ptr<TcpSocket> accepted;
    std::thread server([&] { accepted = listener.acceptConnection(); });
    TcpSocket client;
    client.connect("127.0.1.2", 6732);
    server.join();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(client.writeAll("ping", 4), 4);
    char buffer[4];
    EXPECT_EQ(accepted->read(buffer, 4, true), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
}

TEST(Socket, ConnectWhereNothingListensIsRefused) {
    TcpSocket client;
    client.associate(0x7F000103u, 6732);  // 127.0.1.3, nothing there
    try {
        client.connect();
        FAIL();
    } catch (const SocketError& error) {
        EXPECT_EQ(error.error(), ECONNREFUSED);
    }
}

TEST(Poll, ReportsReadyEntriesAndTimesOut) {
    SocketPair a, b;
    orvo::pollfd entries[2] = {{a.socket->getFd(), kPollReadable, 0},
                               {b.socket->getFd(), kPollReadable | kPollWritable, 0}};
    EXPECT_EQ(orvo::poll(entries, 1, 20), 0);
    a.feed("x");
    EXPECT_EQ(orvo::poll(entries, 2, 20), 2);
    EXPECT_EQ(entries[0].revents, kPollReadable);
    EXPECT_EQ(entries[1].revents, kPollWritable);
}
