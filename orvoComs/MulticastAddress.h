// One multicast membership: a group and the interface it is joined on (both network order), and the
// socket that holds it. The constructor refuses a group outside 224.0.0.0-239.255.255.255; add and
// drop join and leave the group on the socket. Borrows the socket; one thread.
#pragma once

#include <cstdint>

namespace orvo {

class Socket;

class MulticastAddress {
  public:
    // Throws SocketError(22, "Multicast address out of range") for a group outside the multicast
    // range. `socket` must outlive the membership.
    MulticastAddress(uint32_t group, uint32_t interfaceAddress, Socket* socket = nullptr);
    MulticastAddress(const MulticastAddress&) = delete;
    MulticastAddress& operator=(const MulticastAddress&) = delete;

    // IP_ADD_MEMBERSHIP on the socket; throws SocketError "setsockopt" when refused.
    void add();
    // IP_DROP_MEMBERSHIP on the socket; throws SocketError "setsockopt" when refused.
    void drop();

    uint32_t group() const { return group_; }
    uint32_t interfaceAddress() const { return interface_; }

  private:
    uint32_t group_;      // network order
    uint32_t interface_;  // network order
    Socket* socket_;      // borrowed
};

}  // namespace orvo
