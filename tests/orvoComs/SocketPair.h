// A connected pair for tests: the library's Socket on one end, a plain descriptor on the other, so
// that bytes can be fed to readers and read back from writers without a network.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "Socket.h"

struct SocketPair {
    SocketPair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            throw std::runtime_error("socketpair");
        socket = std::make_unique<orvo::Socket>(orvo::kStreamSocket, fds[0]);
        peer = fds[1];
    }
    ~SocketPair() {
        if (peer >= 0) ::close(peer);
    }
    void feed(const std::string& bytes) const {
        if (::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("feed");
        }
    }
    // Everything the library side has written so far.
    std::string drain() const {
        std::string out;
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got <= 0) return out;
            out.append(buffer, static_cast<size_t>(got));
        }
    }
    void closePeer() {
        ::close(peer);
        peer = -1;
    }

    std::unique_ptr<orvo::Socket> socket;
    int peer = -1;
};
