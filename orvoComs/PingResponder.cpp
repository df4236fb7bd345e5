#include "PingResponder.h"

#include <netinet/in.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iostream>

#include "Discovery.h"
#include "MulticastSocket.h"
#include "PingListener.h"
#include "PingMessages.h"
#include "SocketError.h"
#include "SocketOption.h"
#include "UdpSocket.h"

namespace orvo {

namespace {

// Room for the largest datagram there is, so that none is cut off or fails the receive.
constexpr int kLargestDatagram = 65536;

// A PingRequest is its 4-byte header and nothing else.
bool isPingRequest(const std::vector<char>& datagram, int length) {
    return length == 4 && static_cast<uint8_t>(datagram[3]) == kPingRequestType;
}

// Sends this host's PingResponse. A requester that cannot be answered (a sender port of 0, say) is
// written to standard error and costs nothing else.
void answer(UdpSocket& socket, const sockaddr_in& requester) {
    try {
        PingResponse response;
        sendDatagram(response, socket, &requester);
    } catch (const SocketError& error) {
        std::cerr << error.what() << std::endl;
    }
}

}  // namespace

PingResponder::PingResponder() : stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PingResponder::~PingResponder() {
    if (stopFd_ >= 0) ::close(stopFd_);
}

void PingResponder::stop() {
    const uint64_t one = 1;
    if (stopFd_ >= 0 && ::write(stopFd_, &one, sizeof one) < 0) {
        // The counter is already raised; run() sees it either way.
    }
}

void PingResponder::run(PingListener& listener) {
    try {
        UdpSocket socket;
        SocketOption::broadcast(socket).apply();
        SocketOption::reuseAddress(socket).apply();
        const uint32_t interfaceAddress = getEnv(kTransmitNic, htonl(INADDR_ANY));
        socket.bind(kDiscoveryPort);
        SocketOption::multicastInterface(socket, interfaceAddress).apply();
        MulticastSocket group(&socket, interfaceAddress);
        group.join(resolveHost(kDiscoveryGroup));
        serve(socket, listener);
    } catch (const SocketError& error) {
        std::cerr << error.what() << std::endl;
    }
}

void PingResponder::serve(UdpSocket& socket, PingListener& listener) {
    std::vector<char> datagram(kLargestDatagram);
    pollfd entries[2] = {{socket.getFd(), kPollReadable, 0}, {stopFd_, kPollReadable, 0}};
    const unsigned count = stopFd_ >= 0 ? 2 : 1;
    for (;;) {
        const int ready = orvo::poll(entries, count, -1);
        if (ready < 0) throw SocketError(errno, "poll", __FILE__, __LINE__);
        if (count == 2 && entries[1].revents != 0) return;
        if (entries[0].revents == 0) continue;
        sockaddr_in requester{};
        int requesterLength = sizeof requester;
        const int got = socket.recvFrom(datagram.data(), kLargestDatagram,
                                        reinterpret_cast<sockaddr*>(&requester), &requesterLength, 0);
        if (!isPingRequest(datagram, got)) continue;
        listener.pingReceived(requester);
        answer(socket, requester);
    }
}

}  // namespace orvo
