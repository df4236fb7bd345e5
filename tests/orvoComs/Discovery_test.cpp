/*
 * Exercises the discovery layer against real sockets on the loopback interface. It covers the
 * multicast range check, the membership limit as seen in the kernel's own group list, host
 * resolution, the bounds kept when a response datagram is read, and ping and the responder talking
 * to each other. FakeServer stands in for servers: it answers the first ping on the discovery
 * group from its own address. RunningResponder runs the library's responder on a thread and stops
 * it within a time bound. Each discovery test first requires LoopbackDiscovery::held() to be true.
 */
#include "Discovery.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "DebugException.h"
#include "LoopbackDiscovery.h"
#include "MessageWriter.h"
#include "MulticastAddress.h"
#include "MulticastSocket.h"
#include "PingListener.h"
#include "PingMessages.h"
#include "PingResponder.h"
#include "RawDatagram.h"
#include "SocketError.h"
#include "UdpSocket.h"
#include "WhatOf.h"
#include "WireBytes.h"

using namespace orvo;
using wire::Bytes;
using wire::message;
using wire::str;
using wire::u32;

namespace {

// Bound of every wait in these tests: a fake server's wait for the ping, a client's wait for an
// answer, and the responder's stop.
constexpr int kWaitMs = 5000;
// Where the tests' fake servers answer from.
const char* const kFakeServer = "127.0.8.250";

// Converts dotted text to the network-order value the library takes. Text that is not an address
// fails the current test, with the text shown.
uint32_t net(const char* dottedText) {
    in_addr a{};
    EXPECT_EQ(inet_pton(AF_INET, dottedText, &a), 1) << dottedText;
    return a.s_addr;
}

std::string thisHostName() {
    std::string name;
    EXPECT_TRUE(localHostName(&name));
    return name;
}

// The groups (network order) joined on the loopback interface, as the kernel lists them.
std::set<uint32_t> loopbackGroups() {
    std::ifstream in("/proc/net/igmp");
    std::set<uint32_t> groups;
    std::string line;
    bool onLoopback = false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // Lines that do not start with a tab head an interface. The indented group lines after a
        // heading are kept only when that heading names lo, with a space or a tab before it.
        if (line[0] != '\t') {
            onLoopback = line.find(" lo ") != std::string::npos || line.find("\tlo ") != std::string::npos;
            continue;
        }
        std::istringstream fields(line);
        std::string hex;
        // Only the first field of a group line, the group in hex, is read.
        if (onLoopback && fields >> hex) groups.insert(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
    }
    return groups;
}

// Answers the first ping it sees on the discovery group with `replies`, each after its delay, sent
// from kFakeServer. Runs on its own thread; join() waits for it.
class FakeServer {
  public:
    struct Reply {
        Bytes datagram;
        int delayMs = 0;
    };
    // The group socket joins the discovery group before the thread starts. The thread then waits
    // up to kWaitMs for a ping; if none comes, it sends nothing and ends.
    explicit FakeServer(std::vector<Reply> replies)
        : group_("234.27.27.27", 9797, true), from_(kFakeServer, 0) {
        group_.join("234.27.27.27");
        thread_ = std::thread([this, replies = std::move(replies)] {
            const std::optional<Datagram> ping = group_.receive(kWaitMs);
            if (!ping) return;
            pinger_ = ping->from;
            for (const Reply& reply : replies) {
                // Delays add up, because each sleep follows the previous send: delays of 0, 300
                // and 1700 send at about 0, 300 and 2000 ms after the ping.
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
                from_.sendTo(reply.datagram, ping->from);
            }
        });
    }
    ~FakeServer() { join(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    // pinger_ is written on the server thread, so read it only after join().
    sockaddr_in pinger() const { return pinger_; }

  private:
    RawDatagram group_;  // receives the ping
    RawDatagram from_;   // sends the replies
    sockaddr_in pinger_{};
    std::thread thread_;
};

// A response datagram in the form ping reads: message type 18 with the name encoded by str.
Bytes response(const std::string& name) {
    return message(18, str(name));
}

// Keeps only the servers whose addressText equals address, so pingUntilFound counts just the
// answer it is waiting for.
std::vector<ServerInfo> from(const std::vector<ServerInfo>& found, const std::string& address) {
    std::vector<ServerInfo> matching;
    for (const ServerInfo& server : found)
        if (server.addressText == address) matching.push_back(server);
    return matching;
}

class RecordingListener : public PingListener {
  public:
    // Called on the responder's thread while the test reads from its own, hence the mutex.
    void pingReceived(const sockaddr_in& requester) override {
        std::lock_guard<std::mutex> lock(mutex_);
        requesters_.push_back(requester);
    }
    std::vector<sockaddr_in> requesters() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requesters_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<sockaddr_in> requesters_;
};

// The library's responder on a thread of its own; stopped and joined (within kWaitMs) on destruction.
class RunningResponder {
  public:
    // The members are declared so that responder_, ending_ and ended_ exist before thread_ starts.
    // ended_ takes its future from ending_, which is declared before it.
    explicit RunningResponder(PingListener& listener) : ended_(ending_.get_future()) {
        thread_ = std::thread([this, &listener] {
            responder_.run(listener);
            ending_.set_value();
        });
    }
    ~RunningResponder() { EXPECT_TRUE(stop()); }
    // Stops the responder; false when it did not end in time (its thread is then left behind).
    bool stop() {
        if (!thread_.joinable()) return true;
        responder_.stop();
        // Waiting on the future instead of calling join() keeps the stop bounded. A responder that
        // ignores stop() leaves its thread detached, and the test fails instead of hanging.
        if (ended_.wait_for(std::chrono::milliseconds(kWaitMs)) != std::future_status::ready) {
            thread_.detach();
            return false;
        }
        thread_.join();
        return true;
    }

  private:
    PingResponder responder_;
    std::promise<void> ending_;  // set by the thread once run() returns
    std::future<void> ended_;
    std::thread thread_;
};

// Pings until a server at `address` answers, a few times at most (a responder on another thread
// may not have joined the group yet).
std::vector<ServerInfo> pingUntilFound(const std::string& address) {
    std::vector<ServerInfo> found;
    // Sends up to five pings and stops after the first one that finds address. Each ping appends
    // to found, so earlier finds are kept.
    for (int attempt = 0; attempt < 5 && from(found, address).empty(); ++attempt) ping(found);
    return from(found, address);
}

TEST(MulticastAddress, AcceptsOnlyTheMulticastRange) {
    struct Row {
        const char* name;
        const char* group;
        bool accepted;
    };
    const Row rows[] = {
        {"first group", "224.0.0.0", true},         {"last group", "239.255.255.255", true},
        {"discovery group", "234.27.27.27", true},  {"just below", "223.255.255.255", false},
        {"just above", "240.0.0.1", false},         {"a unicast address", "127.0.0.1", false},
        {"byte order matters", "1.0.0.234", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string what = whatOf([&] { MulticastAddress(net(row.group), net("127.0.0.1")); });
        if (row.accepted) {
            EXPECT_EQ(what, "(no exception)");
        } else {
            EXPECT_EQ(what, "\nError:\nMulticast address out of range\nInvalid argument");
        }
    }
}

TEST(MulticastSocket, JoinsTenGroupsAtMostAndLeavesThemAllWhenDestroyed) {
    UdpSocket socket;
    std::vector<uint32_t> groups;
    // Eleven groups, one more than the socket accepts.
    for (int i = 1; i <= 11; ++i) groups.push_back(net(("239.77.99." + std::to_string(i)).c_str()));
    {
        MulticastSocket memberships(&socket, net("127.0.0.1"));
        for (int i = 0; i < 10; ++i) memberships.join(groups[i]);
        EXPECT_EQ(whatOf([&] { memberships.join(groups[10]); }),
                  "\nError:\nToo many Multicast address families\nInvalid argument");
        // The kernel's own list confirms the memberships, not just count(): the ten joined groups
        // are present and the refused one is absent.
        const std::set<uint32_t> joined = loopbackGroups();
        for (int i = 0; i < 10; ++i) EXPECT_EQ(joined.count(groups[i]), 1u) << i;
        EXPECT_EQ(joined.count(groups[10]), 0u);

        memberships.leave(groups[10]);  // never joined: nothing happens
        EXPECT_EQ(memberships.count(), 10);
        memberships.leave(groups[3]);
        EXPECT_EQ(memberships.count(), 9);
        EXPECT_EQ(loopbackGroups().count(groups[3]), 0u);
        memberships.join(groups[10]);  // takes the freed slot
        EXPECT_EQ(loopbackGroups().count(groups[10]), 1u);
    }
    // Leaving the scope destroys memberships, which must drop every group, including the one that
    // took the freed slot.
    const std::set<uint32_t> left = loopbackGroups();
    for (uint32_t group : groups) EXPECT_EQ(left.count(group), 0u);
}

TEST(MulticastSocket, LeavingWithNoMembershipAndJoiningOutsideTheRange) {
    UdpSocket socket;
    MulticastSocket memberships(&socket, net("127.0.0.1"));
    // Leaving when nothing is joined throws with the library's own text. A join outside the
    // multicast range throws SocketError and leaves count() at 0.
    EXPECT_EQ(whatOf([&] { memberships.leave(net("239.77.98.1")); }),
              "\nError:\nMulticast familiy not found\nInvalid argument");
    EXPECT_THROW(memberships.join(net("192.0.2.1")), SocketError);
    EXPECT_EQ(memberships.count(), 0);
}

TEST(Discovery, ResolveHostTakesDottedTextAndNames) {
    // Dotted text and names both come back in network order; htonl(0x7F000001) is 127.0.0.1.
    EXPECT_EQ(resolveHost("127.0.0.1"), htonl(0x7F000001));
    EXPECT_EQ(resolveHost("234.27.27.27"), net("234.27.27.27"));
    EXPECT_EQ(resolveHost("localhost"), htonl(0x7F000001));
    // A name the resolver refuses by its form, so no query leaves the machine.
    try {
        resolveHost("no host!");
        ADD_FAILURE() << "resolved";
    } catch (const SocketError& error) {
        // The error carries no errno, so the last line of the text, where a system message would
        // go, is empty.
        EXPECT_EQ(error.error(), 0);
        EXPECT_STREQ(error.what(), "\nError:\nHost not found\n");
    }
}

TEST(Discovery, GetEnvFallsBackToTheDefaultWhenUnsetOrUnresolvable) {
    // A variable name used only by this test. It is unset again at the end so later tests see no
    // value.
    const char* name = "LODKIT_TEST_DISCOVERY_NIC";
    ::unsetenv(name);
    EXPECT_EQ(getEnv(name, net("127.0.0.9")), net("127.0.0.9"));
    ::setenv(name, "127.0.0.5", 1);
    EXPECT_EQ(getEnv(name, net("127.0.0.9")), net("127.0.0.5"));
    ::setenv(name, "no host!", 1);
    testing::internal::CaptureStderr();
    // An unresolvable value falls back to the default and prints the variable's name and the
    // resolver's error text to stderr.
    EXPECT_EQ(getEnv(name, net("127.0.0.9")), net("127.0.0.9"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "getEnv LODKIT_TEST_DISCOVERY_NIC convert failed! \nError:\nHost not found\n\n");
    ::unsetenv(name);
}

TEST(PingResponse, IsReadOnlyWithinTheDatagram) {
    struct Row {
        const char* name;
        Bytes datagram;
        std::optional<std::string> hostName;
    };
    // 1024 bytes is the longest name accepted; a name one byte longer is rejected in the rows
    // below.
    const Bytes longest(1024, 'n');
    const Row rows[] = {
        {"a name", response("server-1"), "server-1"},
        {"an empty name", response(""), ""},
        {"the longest name", response(longest), longest},
        {"bytes after the name are ignored", response("s") + "junk", "s"},
        {"a name ends at its first zero byte", message(18, str(Bytes("ab\0cd", 5))), "ab"},
        {"no count", message(18), std::nullopt},
        {"half a count", message(18) + Bytes(2, '\0'), std::nullopt},
        {"a count past the bytes that came", message(18, u32(10) + "abc"), std::nullopt},
        {"a count above 1024", message(18, str(longest + "n")), std::nullopt},
        {"a huge count", message(18, u32(0xFFFFFFFF) + "abc"), std::nullopt},
        {"another type", message(17, str("s")), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A count must fit inside the datagram and be at most 1024. The name stops at its first
        // zero byte, trailing bytes are ignored, and only type 18 is read. A count of 0xFFFFFFFF
        // with three bytes behind it is rejected too.
        const auto read = PingResponse::fromDatagram(row.datagram.data(), row.datagram.size());
        ASSERT_EQ(read.has_value(), row.hostName.has_value());
        if (read) {
            EXPECT_EQ(read->hostName, *row.hostName);
        }
    }
}

TEST(PingResponse, CarriesThisHostsName) {
    char buffer[2048];
    // Serialised into a 2048-byte buffer, the response must match one built by response() from the
    // name that localHostName gives.
    MessageWriter out(buffer, sizeof buffer);
    PingResponse().serialise(out);
    const Bytes sent(out.data(), out.size());
    EXPECT_EQ(sent.substr(1), response(thisHostName()).substr(1));  // all but seq
}

TEST(Discovery, PingWithNoServerReturnsAfterASecondWithTheListUnchanged) {
    LoopbackDiscovery discovery;
    ASSERT_TRUE(discovery.held());
    // found starts with one entry to show that ping appends to the list instead of clearing it.
    // With no server the call still waits, so it takes at least 900 ms.
    std::vector<ServerInfo> found(1);
    found[0].name = "already there";
    const auto start = std::chrono::steady_clock::now();
    ping(found);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "already there");
    EXPECT_GE(took, std::chrono::milliseconds(900));
}

TEST(Discovery, PingSkipsDatagramsThatHoldNoWholeResponse) {
    LoopbackDiscovery discovery;
    ASSERT_TRUE(discovery.held());
    Bytes oversized = response("cut-off");
    oversized += Bytes(3000 - oversized.size(), 'x');  // more than the 2048 bytes ping reads
    // Seven datagrams without a whole response come before the good one. They are an empty one,
    // one byte, three bytes, a count past the data, a name over 1024 bytes, one cut at the read
    // limit, and a message of another type.
    FakeServer server({{""},
                       {"\x01"},
                       {Bytes(3, '\x12')},
                       {message(18, u32(10) + "abc")},
                       {message(18, str(Bytes(1025, 'n')))},
                       {oversized},
                       {message(17)},
                       {response("fake-one")}});
    testing::internal::CaptureStdout();
    std::vector<ServerInfo> found;
    ping(found);
    const std::string printed = testing::internal::GetCapturedStdout();
    server.join();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "fake-one");
    EXPECT_EQ(found[0].addressText, kFakeServer);
    // 0x7F0008FA is kFakeServer in host order; addressText keeps the dotted form.
    EXPECT_EQ(found[0].address, 0x7F0008FAu);
    // Type 17 is reported and the good server is announced. The cut-off name never reaches the
    // output, so it was not taken as a response.
    EXPECT_NE(printed.find("Unexpected message type 17\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Ping response from fake-one\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("cut-off"), std::string::npos) << printed;
    // The ping went out from the loopback interface that TRANSMIT_NIC names.
    EXPECT_EQ(dotted(server.pinger()), "127.0.0.1");
}

TEST(Discovery, AnAnswerMoreThanASecondAfterTheLastIsNotCollected) {
    LoopbackDiscovery discovery;
    ASSERT_TRUE(discovery.held());
    // Replies go out at about 0, 300 and 2000 ms. The last comes 1700 ms after "second", outside
    // the one-second window, so ping has already returned.
    FakeServer server({{response("prompt")}, {response("second"), 300}, {response("late"), 1700}});
    std::vector<ServerInfo> found;
    ping(found);
    server.join();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "prompt");
    EXPECT_EQ(found[1].name, "second");
}

TEST(Discovery, ResponderAnswersPingsWithThisHostsNameUntilStopped) {
    LoopbackDiscovery discovery;
    ASSERT_TRUE(discovery.held());
    RecordingListener listener;
    RunningResponder responder(listener);
    const std::vector<ServerInfo> found = pingUntilFound("127.0.0.1");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, thisHostName());
    EXPECT_EQ(found[0].address, 0x7F000001u);
    const std::vector<sockaddr_in> requesters = listener.requesters();
    ASSERT_FALSE(requesters.empty());
    EXPECT_EQ(dotted(requesters.back()), "127.0.0.1");
    EXPECT_NE(requesters.back().sin_port, 0);
    EXPECT_TRUE(responder.stop());
}

TEST(Discovery, ResponderIgnoresMalformedDatagramsAndGoesOn) {
    LoopbackDiscovery discovery;
    ASSERT_TRUE(discovery.held());
    RecordingListener listener;
    RunningResponder responder(listener);
    ASSERT_EQ(pingUntilFound("127.0.0.1").size(), 1u);  // it is listening
    // Pings recorded while waiting for the responder are counted here, so the check below measures
    // only what follows.
    const size_t pingsBefore = listener.requesters().size();

    RawDatagram client("127.0.0.1", 0);
    const sockaddr_in group = endpoint("234.27.27.27", 9797);
    const Bytes malformed[] = {"",
                               "\x11",
                               Bytes(2, '\x11'),
                               Bytes(3, '\x11'),
                               message(17) + "x",
                               message(18, str("me")),
                               Bytes(65000, '\x11')};
    for (const Bytes& datagram : malformed) client.sendTo(datagram, group);
    // None of the malformed datagrams gets an answer within 300 ms, including the empty one and
    // the 65000-byte one.
    EXPECT_FALSE(client.receive(300)) << "a malformed datagram was answered";
    client.sendTo(message(17), group);
    // A well-formed ping sent after them is still answered, so the responder kept running, and its
    // listener sees exactly one more ping.
    const std::optional<Datagram> answer = client.receive(kWaitMs);
    ASSERT_TRUE(answer) << "the responder ended";
    EXPECT_EQ(answer->bytes.substr(1), response(thisHostName()).substr(1));
    EXPECT_EQ(listener.requesters().size(), pingsBefore + 1);
    // Only one answer comes for that one ping.
    EXPECT_FALSE(client.receive(300));
}

TEST(Discovery, ResponderWhoseBindFailsSaysWhyAndReturns) {
    LoopbackDiscovery discovery;
    ASSERT_TRUE(discovery.held());
    RawDatagram holder("0.0.0.0", 9797);  // not shared
    RecordingListener listener;
    testing::internal::CaptureStderr();
    PingResponder responder;
    responder.run(listener);  // returns at once
    const std::string printed = testing::internal::GetCapturedStderr();
    // rfind at position 0 checks that stderr starts with the bind failure text. The listener never
    // hears a ping.
    EXPECT_EQ(printed.rfind("\nError:\nbind\n", 0), 0u) << printed;
    EXPECT_TRUE(listener.requesters().empty());
}

TEST(Discovery, StoppingBeforeRunEndsTheResponderAtOnce) {
    LoopbackDiscovery discovery;
    ASSERT_TRUE(discovery.held());
    PingListener listener;
    PingResponder responder;
    // stop() is called before run(), so run() must end on its own. Launching it on its own thread
    // lets the test bound the wait with kWaitMs.
    responder.stop();
    auto ended = std::async(std::launch::async, [&] { responder.run(listener); });
    EXPECT_EQ(ended.wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
}

}  // namespace
