/*
 * Serves discovery pings over UDP multicast for one simulated server. open() parses the server's
 * address, picks the host name the answers carry and sets up two sockets: one bound to the
 * discovery group and port and joined to the group, the other bound to the server's address so
 * answers leave from it. serve() waits on the group socket and the stop signal together. answer()
 * replies to each well-formed ping with a header from SimCore, which supplies the sequence byte
 * and revision, and records the ping in the transcript.
 */
#include "SimPingResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "PmWire.h"
#include "SimCore.h"
#include "SimSocket.h"

namespace orvosim {
namespace {

// Room for any datagram, so that an oversized one is read whole and ignored.
constexpr size_t kLargestDatagram = 65536;

bool fail(std::string* error, const std::string& what) {
    *error = what + ": " + std::strerror(errno);
    return false;
}

std::string endpointText(const sockaddr_in& a) {
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
}

int udpSocket() {
    // Non-blocking, so a recvfrom with nothing to read returns EAGAIN instead of stalling the
    // loop.
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

}  // namespace

SimPingResponder::~SimPingResponder() {
    if (groupFd_ >= 0) ::close(groupFd_);
    if (replyFd_ >= 0) ::close(replyFd_);
}

bool SimPingResponder::open(std::string* error) {
    const SimOptions& options = core_.options();
    in_addr own{}, group{};
    if (inet_pton(AF_INET, options.address.c_str(), &own) != 1) {
        *error = "not an IPv4 address: " + options.address;
        return false;
    }
    inet_pton(AF_INET, pm::kDiscoveryGroup, &group);
    name_ = options.hostName;
    char host[256] = "";
    // The buffer is zero-filled and one byte is held back, so the name ends in a terminator even
    // when it is truncated.
    if (name_.empty() && ::gethostname(host, sizeof host - 1) == 0) name_ = host;

    groupFd_ = udpSocket();
    replyFd_ = udpSocket();
    // Any socket that did open is closed by the destructor.
    if (groupFd_ < 0 || replyFd_ < 0) return fail(error, "socket");
    const int on = 1;
    ::setsockopt(groupFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr = group;
    at.sin_port = htons(pm::kDiscoveryPort);
    if (::bind(groupFd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
        return fail(error, "bind to the discovery port");
    // The membership is on the interface that holds the server's address (the loopback one).
    ip_mreq membership{group, own};
    if (::setsockopt(groupFd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
        return fail(error, "join the discovery group");
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr = own;
    // The port stays 0, so the system picks the answers' source port.
    if (::bind(replyFd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
        return fail(error, "bind the ping answers to " + options.address);
    return true;
}

void SimPingResponder::serve(const StopSignal& stop) {
    std::vector<char> datagram(kLargestDatagram);
    while (!stop.raised()) {
        pollfd p[2] = {{groupFd_, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The stop signal takes priority over a pending ping.
        if (p[1].revents) return;
        sockaddr_in requester{};
        socklen_t length = sizeof requester;
        const ssize_t got = ::recvfrom(groupFd_, datagram.data(), datagram.size(), 0,
                                       reinterpret_cast<sockaddr*>(&requester), &length);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return;
        }
        answer(datagram.data(), got, requester);
    }
}

void SimPingResponder::answer(const char* datagram, ssize_t length, const sockaddr_in& requester) {
    // A ping is exactly four bytes, with its type in the fourth.
    if (length != 4 || static_cast<uint8_t>(datagram[3]) != pm::kPingRequest) return;
    core_.transcript().add({Channel::PlayerMessages, "PingRequest", {{"from", endpointText(requester)}}});
    const std::string bytes = core_.pmReply(pm::kPingResponse).str(name_).bytes();
    // A requester that cannot be answered is skipped; the next ping is served all the same.
    (void)::sendto(replyFd_, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&requester), sizeof requester);
}

}  // namespace orvosim
