/*
 * Each named constructor fixes a level, an option name and one or two 32-bit words, and apply
 * hands those words to Socket::setsockopt as raw bytes, so length_ (4 or 8) decides how much of
 * value_ the system reads. The object only borrows the socket, which must outlive it.
 */
#include "SocketOption.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include "Socket.h"

namespace orvo {

SocketOption::SocketOption(Socket& socket, int level, int name, uint32_t first)
    : socket_(&socket), level_(level), name_(name), value_{first, 0}, length_(4) {}

SocketOption::SocketOption(Socket& socket, int level, int name, uint32_t first, uint32_t second)
    : socket_(&socket), level_(level), name_(name), value_{first, second}, length_(8) {}

SocketOption SocketOption::broadcast(Socket& socket) {
    return SocketOption(socket, SOL_SOCKET, SO_BROADCAST, 1);
}

SocketOption SocketOption::reuseAddress(Socket& socket) {
    return SocketOption(socket, SOL_SOCKET, SO_REUSEADDR, 1);
}

SocketOption SocketOption::multicastInterface(Socket& socket, uint32_t interfaceAddress) {
    return SocketOption(socket, IPPROTO_IP, IP_MULTICAST_IF, interfaceAddress);
}

SocketOption SocketOption::multicastTtl(Socket& socket, uint32_t ttl) {
    return SocketOption(socket, IPPROTO_IP, IP_MULTICAST_TTL, ttl);
}

SocketOption SocketOption::multicastLoop(Socket& socket, bool on) {
    return SocketOption(socket, IPPROTO_IP, IP_MULTICAST_LOOP, on ? 1 : 0);
}

// The value is an ip_mreq: the group first, then the interface.
SocketOption SocketOption::addMembership(Socket& socket, uint32_t group, uint32_t interfaceAddress) {
    return SocketOption(socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, group, interfaceAddress);
}

SocketOption SocketOption::dropMembership(Socket& socket, uint32_t group, uint32_t interfaceAddress) {
    return SocketOption(socket, IPPROTO_IP, IP_DROP_MEMBERSHIP, group, interfaceAddress);
}

void SocketOption::apply() const {
    // The membership options pass value_ as an ip_mreq, so the two words must sit exactly where
    // its group and interface fields do; the assert stops the build on any layout with padding or
    // wider fields.
    static_assert(sizeof(ip_mreq) == 2 * sizeof(uint32_t), "ip_mreq is two IPv4 addresses");
    socket_->setsockopt(name_, reinterpret_cast<const char*>(value_), length_, level_);
}

}  // namespace orvo
