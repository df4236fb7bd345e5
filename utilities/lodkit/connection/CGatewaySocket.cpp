/*
 * Carries one remote-control connection over a TCP socket: Connect resolves the host, binds, and
 * connects without blocking past the request time-out while checking the abort token, then
 * restores blocking mode. The receive thread calls sockReadable, whose bytes go to ReceiveChars;
 * either thread may send. Failed reads, sends and connects are reported to link_, which the
 * owners' waits follow.
 */
#include "connection/CGatewaySocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "CmdGateway.h"
#include "Gateway.h"
#include "connection/CGatewaySocketException.h"
#include "connection/CTransactionException.h"
#include "output/CAbortToken.h"
#include "settings/CLKSettings.h"

CGatewaySocket::~CGatewaySocket() {
    close();
}

// dynamic_cast, since the CmdGateway may hold another RcConnection type; that gives null too.
CConnectionLink* CGatewaySocket::LinkOf(const Gateway* gateway) {
    if (gateway == nullptr) return nullptr;
    auto* socket = dynamic_cast<CGatewaySocket*>(gateway->getCmdGateway()->getConnection());
    return socket != nullptr ? &socket->link_ : nullptr;
}

void CGatewaySocket::Connect(const std::string& host, std::uint16_t port) {
    // The open socket is closed before throwing, so the next Connect can start afresh.
    if (fd_ >= 0) {
        close();
        throw CGatewaySocketException(CGatewaySocketCodes::kAlreadyOpen, false, host, static_cast<int>(port));
    }
    peerAddress_ = 0;
    shut_ = false;
    link_.Open();
    ResetReceive();  // a packet cut short on the connection before is not continued here
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        throw CGatewaySocketException(CGatewaySocketCodes::kConnectFailed, true, host,
                                      static_cast<int>(port));
    std::uint32_t address = 0;
    if (int lookup = Resolve_(host, &address); lookup != 0) {
        // Only EAI_SYSTEM leaves errno meaningful; other lookup failures carry gai_strerror's text
        // instead.
        if (lookup == EAI_SYSTEM)
            throw CGatewaySocketException(CGatewaySocketCodes::kConnectFailed, true, host,
                                          static_cast<int>(port));
        CGatewaySocketException e(1, false, host, static_cast<int>(port));
        e.AppendReason(::gai_strerror(lookup));
        throw e;
    }
    if (!ConnectTo_(address, port)) {
        // errno is saved across the link calls and restored just before the exception is built.
        const int error = errno;
        if (error == ECANCELED) {
            link_.Abandon();
            throw CTransactionException(CTransactionCodes::kAborted);
        }
        if (error == ETIMEDOUT) link_.LoseForGood();  // a server that does not answer is not asked again
        errno = error;
        throw CGatewaySocketException(CGatewaySocketCodes::kConnectFailed, true, host,
                                      static_cast<int>(port));
    }
    peerAddress_ = address;
}

int CGatewaySocket::Resolve_(const std::string& host, std::uint32_t* address) {
    in_addr dotted{};
    // A dotted address skips the lookup; otherwise the first IPv4 result is taken.
    if (::inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
        *address = dotted.s_addr;
        return 0;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0) return rc;
    *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return 0;
}

bool CGatewaySocket::ConnectTo_(std::uint32_t address, std::uint16_t port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Bound to any local address with port 0, so the system picks the local port.
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = address;
    // Non-blocking for the connect only: a machine that does not answer at all is waited for within
    // the time-out, and the user's abort is asked meanwhile.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    int error = 0;
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        error = errno;
        // An interrupted connect carries on in the background, so it is awaited like EINPROGRESS.
        if (error == EINPROGRESS || error == EINTR) error = AwaitConnect_();
    }
    ::fcntl(fd_, F_SETFL, flags);
    errno = error;
    return error == 0;
}

int CGatewaySocket::AwaitConnect_() {
    using Clock = std::chrono::steady_clock;
    const CLKSettings& settings = CLKSettings::Get();
    const auto deadline = Clock::now() + std::chrono::milliseconds(settings.requestWaitMs);
    for (;;) {
        // Rounded up so a fraction of a millisecond left waits 1 ms rather than spinning with 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        int wait = left > 0 ? static_cast<int>(left) : 0;
        // With a token each poll is capped at abortPollMs: requestWaitMs 5000 and abortPollMs 200
        // give about 25 polls, each followed by an abort check.
        if (abort_ != nullptr && wait > static_cast<int>(settings.abortPollMs))
            wait = static_cast<int>(settings.abortPollMs);
        pollfd p{fd_, POLLOUT, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno != EINTR) return errno;
        if (ready > 0) {
            int error = 0;
            socklen_t size = sizeof error;
            // SO_ERROR holds the connect's outcome: 0 or the error, such as ECONNREFUSED.
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
            return error;
        }
        // The abort is checked before the deadline, so an abort in the last slice reports
        // ECANCELED.
        if (abort_ != nullptr && abort_->IsAborted()) return ECANCELED;
        if (Clock::now() >= deadline) return ETIMEDOUT;
    }
}

int CGatewaySocket::sockReadable() {
    // fd_ is read once so the checks and the recv use the same value.
    int fd = fd_;
    if (fd < 0 || shut_) return 0;
    char buffer[kReadSize];
    ssize_t got;
    do {
        got = ::recv(fd, buffer, sizeof buffer, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 1) {
        link_.Lose();  // the server closed, or the connection failed
        return static_cast<int>(got);
    }
    ReceiveChars(buffer, static_cast<int>(got));
    return static_cast<int>(got);
}

bool CGatewaySocket::send(const std::string& packetText) {
    std::lock_guard<std::mutex> guard(sendLock_);
    int fd = fd_;
    if (fd < 0 || shut_) return false;
    size_t sent = 0;
    while (sent < packetText.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE.
        ssize_t n = ::send(fd, packetText.data() + sent, packetText.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A send of 0 bytes counts as failure, so the loop cannot spin.
        if (n <= 0) {
            link_.Lose();
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

void CGatewaySocket::Shutdown() {
    int fd = fd_;
    // exchange makes shutdown run at most once per opened socket; the link is lost even with no
    // socket open.
    if (fd >= 0 && !shut_.exchange(true)) ::shutdown(fd, SHUT_RDWR);
    link_.Lose();
}

bool CGatewaySocket::close() {
    // exchange hands the descriptor to one caller only, and getHandle sees -1 from here on.
    int fd = fd_.exchange(-1);
    if (fd < 0) return true;
    // Linger on with time 0: close resets the connection and drops unsent data instead of closing
    // gracefully.
    linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    shut_ = false;
    return true;
}

std::uint32_t CGatewaySocket::GetPeerAddress() const {
    return ntohl(peerAddress_);
}
