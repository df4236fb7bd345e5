// The multicast memberships of one datagram socket: up to ten groups joined on one interface. The
// destructor leaves every group still held. Borrows the socket, which must outlive it; owns the
// memberships. One thread.
#pragma once

#include <cstdint>
#include <memory>

#include "MulticastAddress.h"

namespace orvo {

class Socket;

// Memberships one MulticastSocket holds at most.
constexpr int kMaxMemberships = 10;

class MulticastSocket {
  public:
    // `interfaceAddress` in network order; `socket` must outlive this object.
    MulticastSocket(Socket* socket, uint32_t interfaceAddress);
    MulticastSocket(const MulticastSocket&) = delete;
    MulticastSocket& operator=(const MulticastSocket&) = delete;
    ~MulticastSocket();

    // Joins a group (network order). With ten held: SocketError(22, "Too many Multicast address
    // families"); a group outside the range or a refused membership throws SocketError too.
    void join(uint32_t group);
    // Leaves a group (network order). With none held: SocketError(22, "Multicast familiy not
    // found"); a group that is not held is ignored.
    void leave(uint32_t group);

    int count() const { return count_; }

  private:
    Socket* socket_;                                                  // borrowed
    std::unique_ptr<MulticastAddress> memberships_[kMaxMemberships];  // null: an empty slot
    int count_ = 0;                                                   // slots in use
    uint32_t interface_;                                              // network order
};

}  // namespace orvo
