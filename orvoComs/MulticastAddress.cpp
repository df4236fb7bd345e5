/*
 * Holds one multicast group membership, refusing at construction any group outside the multicast
 * range. Joining and leaving go through membership options applied to the borrowed socket.
 */
#include "MulticastAddress.h"

#include <arpa/inet.h>

#include "SocketError.h"
#include "SocketOption.h"

namespace orvo {

namespace {

constexpr uint32_t kFirstGroup = 0xE0000000;  // 224.0.0.0, host order
constexpr uint32_t kLastGroup = 0xEFFFFFFF;   // 239.255.255.255, host order

}  // namespace

MulticastAddress::MulticastAddress(uint32_t group, uint32_t interfaceAddress, Socket* socket)
    : group_(group), interface_(interfaceAddress), socket_(socket) {
    const uint32_t host = ntohl(group);
    if (host < kFirstGroup || host > kLastGroup) {
        throw SocketError(kBadArgumentError, "Multicast address out of range", __FILE__, __LINE__);
    }
}

void MulticastAddress::add() {
    SocketOption::addMembership(*socket_, group_, interface_).apply();
}

void MulticastAddress::drop() {
    SocketOption::dropMembership(*socket_, group_, interface_).apply();
}

}  // namespace orvo
