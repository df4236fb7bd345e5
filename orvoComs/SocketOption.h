// One socket option as discovery sets it: the socket, the option's level and name, and its 4- or
// 8-byte value, applied with Socket::setsockopt. The named constructors build the options discovery
// uses. Borrows the socket; one thread.
#pragma once

#include <cstdint>

namespace orvo {

class Socket;

class SocketOption {
  public:
    // SO_BROADCAST on.
    static SocketOption broadcast(Socket& socket);
    // SO_REUSEADDR on, so that several responders on one machine share the discovery port.
    static SocketOption reuseAddress(Socket& socket);
    // IP_MULTICAST_IF: datagrams to a group leave by the interface of this address (network order).
    static SocketOption multicastInterface(Socket& socket, uint32_t interfaceAddress);
    // IP_MULTICAST_TTL.
    static SocketOption multicastTtl(Socket& socket, uint32_t ttl);
    // IP_MULTICAST_LOOP: whether this host's own members receive the datagrams sent to a group.
    static SocketOption multicastLoop(Socket& socket, bool on);
    // IP_ADD_MEMBERSHIP and IP_DROP_MEMBERSHIP of a group on an interface (both network order).
    static SocketOption addMembership(Socket& socket, uint32_t group, uint32_t interfaceAddress);
    static SocketOption dropMembership(Socket& socket, uint32_t group, uint32_t interfaceAddress);

    // Sets the option on the socket; a refusal throws SocketError "setsockopt".
    void apply() const;

  private:
    SocketOption(Socket& socket, int level, int name, uint32_t first);
    SocketOption(Socket& socket, int level, int name, uint32_t first, uint32_t second);

    Socket* socket_;     // borrowed
    int level_;          // SOL_SOCKET or IPPROTO_IP
    int name_;           // the option
    uint32_t value_[2];  // the value as the system takes it
    int length_;         // 4 or 8
};

}  // namespace orvo
