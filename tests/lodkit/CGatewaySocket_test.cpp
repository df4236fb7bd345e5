#include "connection/CGatewaySocket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "ExceptionCode.h"
#include "LoopbackPeer.h"
#include "connection/CGatewaySocketException.h"
#include "output/CAbortToken.h"
#include "program/LKMessageBases.h"
#include "settings/CLKSettings.h"

namespace {

class CGatewaySocketTest : public ::testing::Test {
  protected:
    void SetUp() override { InitMessageBases(); }
    // The code of what Connect threw (0: nothing), its text in *text.
    int ConnectCode(const std::string& host, std::uint16_t port, std::string* text = nullptr) {
        return CodeOf<CGatewaySocketException>([&] { socket_.Connect(host, port); }, text);
    }
    LoopbackPeer peer_;
    CGatewaySocket socket_;
};

TEST_F(CGatewaySocketTest, CarriesBytesBothWaysAndResetsOnClose) {
    socket_.Connect("127.0.0.1", peer_.port());
    ASSERT_TRUE(peer_.accept());
    EXPECT_EQ(socket_.GetPeerAddress(), 0x7F000001u);
    const std::string packet = "#GatewayConnection>server:AWHO<DESTINATION>12\r\n";
    ASSERT_TRUE(socket_.send(packet));
    EXPECT_EQ(peer_.read(packet.size()), packet);
    ASSERT_TRUE(peer_.write(std::string(500, 'x')));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(socket_.sockReadable(), CGatewaySocket::kReadSize);  // one read takes 300 at most
    EXPECT_EQ(socket_.sockReadable(), 200);
    EXPECT_TRUE(socket_.close());
    EXPECT_EQ(peer_.readError(), ECONNRESET);  // SO_LINGER 0: reset, not an orderly close
}

TEST_F(CGatewaySocketTest, ReadReturnsZeroWhenTheServerCloses) {
    socket_.Connect("127.0.0.1", peer_.port());
    ASSERT_TRUE(peer_.accept());
    peer_.close();
    EXPECT_EQ(socket_.sockReadable(), 0);
}

TEST_F(CGatewaySocketTest, LooksUpAHostName) {
    socket_.Connect("localhost", peer_.port());
    EXPECT_TRUE(peer_.accept());
    EXPECT_EQ(socket_.GetPeerAddress(), 0x7F000001u);
}

TEST_F(CGatewaySocketTest, FailuresNameHostPortAndTheSystemText) {
    struct Row {
        const char* name;
        const char* host;
        bool refusing;
        const char* systemText;
    };
    for (const Row& row : {Row{"refused", "127.0.0.1", true, "Connection refused"},
                           Row{"unresolvable", "", false, "Name or service not known"}}) {
        SCOPED_TRACE(row.name);
        std::uint16_t port = row.refusing ? peer_.refusingPort() : 6789;
        CGatewaySocket socket;
        std::string text;
        EXPECT_EQ(CodeOf<CGatewaySocketException>([&] { socket.Connect(row.host, port); }, &text), 1);
        EXPECT_EQ(text, "Connection Error: Failed to connect to " + std::string(row.host) + ":" +
                            std::to_string(port) + " due to WSA Error.\r\n\t" + row.systemText + ".");
        EXPECT_FALSE(socket.send("x"));  // failed, but the descriptor is held until close
        EXPECT_TRUE(socket.close());
    }
}

// A listener whose queue is full takes no new connection: the system drops the connect's requests, as
// a machine that does not answer at all would.
class FullListener {
  public:
    FullListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(0x7F000163);  // 127.0.1.99, any port
        socklen_t size = sizeof where;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where);
        ::listen(fd_, 0);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&where), &size);
        port_ = ntohs(where.sin_port);
        for (int& queued : queued_) {  // fills the queue, never accepted
            queued = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ::connect(queued, reinterpret_cast<sockaddr*>(&where), sizeof where);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~FullListener() {
        for (int queued : queued_) ::close(queued);
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }

  private:
    int fd_ = -1;
    int queued_[2] = {-1, -1};
    std::uint16_t port_ = 0;
};

// A connect the server never takes ends at the request wait, which loses the server for good (it
// is not asked again), or at the user's abort.
TEST_F(CGatewaySocketTest, AConnectNeverAcceptedEndsInTimeOrAtTheAbort) {
    FullListener full;
    CLKSettings::Get().requestWaitMs = 500;
    auto start = std::chrono::steady_clock::now();
    std::string text;
    EXPECT_EQ(ConnectCode("127.0.1.99", full.port(), &text), 1);
    EXPECT_EQ(text, "Connection Error: Failed to connect to 127.0.1.99:" + std::to_string(full.port()) +
                        " due to WSA Error.\r\n\tConnection timed out.");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));  // not the system's
    EXPECT_TRUE(socket_.Link().LostForGood());
    socket_.close();

    CLKSettings::Get().requestWaitMs = 20000;
    start = std::chrono::steady_clock::now();
    const CAbortToken abortToken(
        [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200); });
    socket_.SetAbortToken(&abortToken);
    bool abort = false;
    try {
        socket_.Connect("127.0.1.99", full.port());
    } catch (const CPellaxException& e) {
        abort = e.IsUserAbort();
    }
    EXPECT_TRUE(abort);
    EXPECT_TRUE(socket_.Link().Abandoned());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));  // not the 20 s wait's
    socket_.SetAbortToken(nullptr);
    CLKSettings::Get() = CLKSettings();
}

TEST_F(CGatewaySocketTest, ConnectWhileOpenClosesAndFails) {
    socket_.Connect("127.0.0.1", peer_.port());
    ASSERT_TRUE(peer_.accept());
    std::string text;
    EXPECT_EQ(ConnectCode("127.0.0.1", peer_.port(), &text), 2);
    EXPECT_EQ(text, "Connection Error: Failed to connect to 127.0.0.1:" + std::to_string(peer_.port()) +
                        " as socket already open.");
    EXPECT_FALSE(socket_.send("x"));
    EXPECT_EQ(peer_.readError(), ECONNRESET);
}

TEST_F(CGatewaySocketTest, ClosedSocketTouchesNothing) {
    EXPECT_FALSE(socket_.send("#x\r\n"));
    EXPECT_EQ(socket_.sockReadable(), 0);
    EXPECT_EQ(socket_.GetPeerAddress(), 0u);
    EXPECT_TRUE(socket_.close());
    EXPECT_TRUE(socket_.close());
    socket_.Shutdown();
}

TEST_F(CGatewaySocketTest, ShutdownWakesABlockedReader) {
    socket_.Connect("127.0.0.1", peer_.port());
    ASSERT_TRUE(peer_.accept());
    auto reader = std::async(std::launch::async, [this] { return socket_.sockReadable(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    socket_.Shutdown();
    if (reader.wait_for(std::chrono::seconds(5)) != std::future_status::ready) peer_.close();  // unblock
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
    EXPECT_EQ(socket_.sockReadable(), 0);  // and later reads return without touching the socket
    EXPECT_FALSE(socket_.send("#x\r\n"));
}

TEST(CGatewaySocketConcurrency, PacketsOfTwoThreadsNeverInterleave) {
    // A send buffer far smaller than a packet and a reader that pauses keep both senders blocked
    // part-way through their packets, where the other thread's bytes could slip in but for the send
    // lock. Whether they do is up to the scheduler: several rounds make a missing lock show.
    const std::string a = "#" + std::string(32 * 1024, 'a') + "\r\n",
                      b = "#" + std::string(32 * 1024, 'b') + "\r\n";
    constexpr int kEach = 40, kRounds = 4, kBursts = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        LoopbackPeer peer;
        CGatewaySocket socket;
        socket.Connect("127.0.0.1", peer.port());
        ASSERT_TRUE(peer.accept());
        const int small = 4096;
        ASSERT_EQ(::setsockopt(socket.getHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
        auto sender = [&socket](const std::string& packet) {
            for (int i = 0; i < kEach; ++i)
                if (!socket.send(packet)) return false;
            return true;
        };
        auto first = std::async(std::launch::async, sender, a);
        auto second = std::async(std::launch::async, sender, b);
        std::string got;
        for (int i = 0; i < kBursts; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // both block on full buffers
            got += peer.read(2 * kEach * a.size() / kBursts);
        }
        EXPECT_TRUE(first.get());
        EXPECT_TRUE(second.get());
        ASSERT_EQ(got.size(), 2 * kEach * a.size());
        int as = 0, bs = 0;
        for (size_t at = 0; at < got.size(); at += a.size()) {
            std::string packet = got.substr(at, a.size());
            as += packet == a;
            bs += packet == b;
        }
        EXPECT_EQ(as, kEach);
        EXPECT_EQ(bs, kEach);
    }
}

}  // namespace
