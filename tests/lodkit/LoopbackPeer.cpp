/*
 * Implements the loopback test peer over plain POSIX sockets. The constructor binds and listens,
 * accept puts one connection into conn_, and read, write and readError then use that connection.
 * Each wait goes through poll with kWaitMs, so a silent application fails the test instead of
 * hanging it.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// A TCP socket bound to an ephemeral port of 127.0.0.1; its port in *port.
int boundSocket(std::uint16_t* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    *port = ntohs(a.sin_port);
    return fd;
}

// poll counts a descriptor that has any event, so a hang-up or an error also makes this true; the
// recv that follows then reports it.
bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

}  // namespace

LoopbackPeer::LoopbackPeer() : listen_(boundSocket(&port_)) {
    ::listen(listen_, 4);
}

LoopbackPeer::~LoopbackPeer() {
    close();
    ::close(listen_);
    if (bound_ >= 0) ::close(bound_);
}

bool LoopbackPeer::accept() {
    if (!readable(listen_, kWaitMs)) return false;
    conn_ = ::accept(listen_, nullptr, nullptr);
    return conn_ >= 0;
}

bool LoopbackPeer::write(const std::string& bytes) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of SIGPIPE. A
    // partial send counts as failure.
    return ::send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string LoopbackPeer::read(size_t n) {
    std::string got;
    char buffer[4096];
    while (got.size() < n && readable(conn_, kWaitMs)) {
        // Each recv asks for no more than is still missing, so bytes past n stay queued for the
        // next read.
        ssize_t r = ::recv(conn_, buffer, std::min(sizeof buffer, n - got.size()), 0);
        if (r <= 0) break;
        got.append(buffer, static_cast<size_t>(r));
    }
    return got;
}

int LoopbackPeer::readError() {
    if (!readable(conn_, kWaitMs)) return ETIMEDOUT;
    char c;
    // A received data byte also yields 0.
    return ::recv(conn_, &c, 1, 0) < 0 ? errno : 0;
}

void LoopbackPeer::close() {
    if (conn_ >= 0) ::close(conn_);
    conn_ = -1;
}

std::uint16_t LoopbackPeer::refusingPort() {
    if (bound_ < 0) bound_ = boundSocket(&refusingPort_);
    return refusingPort_;
}
