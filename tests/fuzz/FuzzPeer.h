// The server's side of the fuzz targets that run a client against a peer on loopback: a listener on
// a port of a loopback address of this process's own (from its pid), so that targets running beside
// each other and the tests' servers do not meet, and the plain socket steps a scripted peer takes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzzpeer {

// The address in host order; aborts when no address can be had (nothing would be fuzzed).
struct Listener {
    int fd = -1;
    uint32_t address = 0;

    explicit Listener(uint16_t port) {
        const uint32_t pid = static_cast<uint32_t>(getpid());
        for (uint32_t attempt = 0; attempt < 64 && fd < 0; ++attempt) {
            const uint32_t host = (pid + attempt * 0x10000u) & 0x1FFFFFu;
            address = 0x7F000000u | ((200u + (host >> 16)) << 16) | (host & 0xFFFFu);
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in at{};
            at.sin_family = AF_INET;
            at.sin_port = htons(port);
            at.sin_addr.s_addr = htonl(address);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 4) != 0) {
                ::close(fd);
                fd = -1;
            }
        }
        if (fd < 0) std::abort();
    }
};

// The address as dotted text.
inline std::string Dotted(uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// The next connection, or -1 once done is set while none has come.
inline int Accept(int listener, const std::atomic<bool>& done) {
    for (;;) {
        pollfd wait{listener, POLLIN, 0};
        if (::poll(&wait, 1, 100) > 0) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) return fd;
        }
        if (done) return -1;
    }
}

inline bool SendAll(int fd, const uint8_t* data, size_t size) {
    for (size_t at = 0; at < size;) {
        const ssize_t sent = ::send(fd, data + at, size - at, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        at += static_cast<size_t>(sent);
    }
    return true;
}

// Ends the sending side, reads what the client still sends until it closes, and closes.
inline void Finish(int fd) {
    char scratch[4096];
    ::shutdown(fd, SHUT_WR);
    while (::recv(fd, scratch, sizeof scratch, 0) > 0) {
    }
    ::close(fd);
}

}  // namespace fuzzpeer
