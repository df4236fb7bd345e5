/*
 * Runs one blocking IPv4 stream socket for the remote-control tests. connect opens it, and
 * startReceiving then keeps a thread in recv until the peer closes, recv fails or stop is asked.
 * send may run meanwhile from other threads. stop must run before the members go, and the
 * destructor makes sure of that.
 */
#include "TcpRcTransport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace interop {

TcpRcTransport::~TcpRcTransport() {
    stop();
}

int TcpRcTransport::connect(const std::string& address, uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return errno;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        int error = errno;
        ::close(fd_);
        fd_ = -1;
        return error;
    }
    return 0;
}

void TcpRcTransport::startReceiving() {
    reader_ = std::thread([this] {
        while (!stopping_ && sockReadable() > 0) {
        }
        // Set only when the loop ended without stop, that is when recv gave 0 (an orderly close)
        // or an error.
        if (!stopping_) peerClosed_ = true;
    });
}

void TcpRcTransport::stop() {
    stopping_ = true;
    // Shutdown comes first so that a recv blocked in the reader returns 0 and the thread can be
    // joined. The close waits for the join, so the descriptor number cannot be reused while the
    // reader still holds it.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int TcpRcTransport::sockReadable() {
    char buffer[300];
    ssize_t got;
    do {
        got = ::recv(fd_, buffer, sizeof buffer, 0);
    } while (got < 0 && errno == EINTR);
    if (got > 0) ReceiveChars(buffer, static_cast<int>(got));
    return static_cast<int>(got);
}

bool TcpRcTransport::send(const std::string& packetText) {
    std::lock_guard<std::mutex> lock(sendLock_);
    size_t sent = 0;
    while (sent < packetText.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE failure instead of a SIGPIPE
        // that would end the test process.
        ssize_t n = ::send(fd_, packetText.data() + sent, packetText.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A zero return is taken as failure too, so the loop cannot spin without progress.
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace interop
