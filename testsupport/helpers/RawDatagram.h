// A plain datagram socket for discovery tests, written on POSIX calls independently of the library:
// bound to an address and port, optionally a member of a group on the loopback interface; sends to an
// address, or to a group by way of the loopback interface; receives with a bounded wait.
// Owns its descriptor. One thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

struct Datagram {
    std::string bytes;
    sockaddr_in from{};
};

inline sockaddr_in endpoint(const std::string& address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) throw std::runtime_error("address " + address);
    return a;
}

inline std::string dotted(const sockaddr_in& a) {
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return text;
}

class RawDatagram {
  public:
    // Bound to address:port (port 0: any free one); `shared` sets SO_REUSEADDR first.
    RawDatagram(const std::string& address, uint16_t port, bool shared = false)
        : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        if (fd_ < 0) throw std::runtime_error("socket");
        const int on = 1;
        if (shared) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in at = endpoint(address, port);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
            ::close(fd_);
            throw std::runtime_error("bind " + address + ":" + std::to_string(port));
        }
        const in_addr loopback{htonl(INADDR_LOOPBACK)};
        ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
    }
    ~RawDatagram() { ::close(fd_); }
    RawDatagram(const RawDatagram&) = delete;
    RawDatagram& operator=(const RawDatagram&) = delete;

    // Joins a group on the loopback interface.
    void join(const std::string& group) {
        ip_mreq membership{};
        inet_pton(AF_INET, group.c_str(), &membership.imr_multiaddr);
        membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
        if (::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
            throw std::runtime_error("join " + group);
    }
    void sendTo(const std::string& bytes, const sockaddr_in& to) const {
        if (::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) !=
            static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("sendto");
    }
    // One datagram within ms milliseconds.
    std::optional<Datagram> receive(int ms) const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return std::nullopt;
        Datagram d;
        d.bytes.resize(65536);
        socklen_t length = sizeof d.from;
        const ssize_t got =
            ::recvfrom(fd_, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&d.from), &length);
        if (got < 0) return std::nullopt;
        d.bytes.resize(static_cast<size_t>(got));
        return d;
    }
    sockaddr_in local() const {
        sockaddr_in a{};
        socklen_t length = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
        return a;
    }

  private:
    int fd_;  // the socket
};
