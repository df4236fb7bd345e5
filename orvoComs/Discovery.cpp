/*
 * Finds servers by multicast and resolves host names to IPv4 addresses. ping opens a UDP socket,
 * picks the sending interface from TRANSMIT_NIC or else from this host's own name, aims the socket
 * at the discovery group and sends one PingRequest. collectResponses then polls the socket, and
 * each datagram that arrives goes to takeResponse, which filters it by length and type byte,
 * parses it, and turns the sender's address into a ServerInfo. resolveHost keeps retrying the
 * reentrant resolver with a larger buffer; getEnv wraps it with a fallback address.
 */
#include "Discovery.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "DebugException.h"
#include "PingMessages.h"
#include "PingResponder.h"
#include "SocketError.h"
#include "SocketOption.h"
#include "UdpSocket.h"

namespace orvo {

namespace {

// A datagram shorter than the 4-byte header holds no type; the type is its fourth byte, buffer[3].
constexpr size_t kHeaderSize = 4;
// Caps the resolver's buffer: doubling from 1024 tries 1024, 2048, … up to 1048576, so there are
// at most eleven lookups.
constexpr size_t kLookupBufferLimit = 1 << 20;

// The resolver's reason for a failed lookup, by its error number.
const char* resolverText(int error) {
    switch (error) {
        case HOST_NOT_FOUND:
            return "Host not found";
        case TRY_AGAIN:
            return "Try again";
        case NO_RECOVERY:
            return "Non recoverable errors";
        case NO_DATA:
            return "no data record of requested type";
        // Any other number gives an empty reason text.
        default:
            return "";
    }
}

// Keeps the sender's address both as dotted text and as a host-order number, together with the
// name the response announced, not a lookup of the sender.
ServerInfo serverFrom(const sockaddr_in& sender, const std::string& name) {
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
    ServerInfo server;
    server.addressText = text;
    server.name = name;
    server.address = ntohl(sender.sin_addr.s_addr);
    return server;
}

// Reads one datagram and appends the server it announces; other datagrams are ignored or reported.
void takeResponse(UdpSocket& socket, std::vector<ServerInfo>& found) {
    char buffer[kLargestResponse];
    sockaddr_in sender{};
    int senderLength = sizeof sender;
    // MSG_TRUNC: the datagram's whole length comes back even when it did not fit the buffer.
    const int got = socket.recvFrom(buffer, sizeof buffer, reinterpret_cast<sockaddr*>(&sender),
                                    &senderLength, MSG_TRUNC);
    // Because MSG_TRUNC reports the full length, a datagram over 2048 bytes is dropped rather than
    // parsed from its first 2048 bytes.
    if (got < static_cast<int>(kHeaderSize) || got > kLargestResponse) return;  // no header, or cut off
    const auto type = static_cast<uint8_t>(buffer[3]);
    if (type != kPingResponseType) {
        // The type is printed as a signed byte, so 0xFF shows as -1.
        std::cout << "Unexpected message type " << static_cast<int>(static_cast<int8_t>(type)) << std::endl;
        return;
    }
    // Only the bytes received are parsed; an empty result drops the datagram without a line.
    const std::optional<PingResponse> response = PingResponse::fromDatagram(buffer, static_cast<size_t>(got));
    if (!response) return;
    std::cout << "Ping response from " << response->hostName << std::endl;
    found.push_back(serverFrom(sender, response->hostName));
}

// Invariant: each wait starts afresh after a datagram, so the collection ends kResponseWaitMs after
// the last one.
void collectResponses(UdpSocket& socket, std::vector<ServerInfo>& found) {
    for (;;) {
        pollfd entry{socket.getFd(), kPollReadable, 0};
        const int ready = orvo::poll(&entry, 1, kResponseWaitMs);
        if (ready == 0) return;
        if (ready < 0) {
            // EAGAIN ends the collection like a timeout; any other poll failure, EINTR included,
            // throws.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            throw SocketError(errno, "poll", __FILE__, __LINE__);
        }
        // Even an ignored datagram restarts the wait, since the loop polls afresh.
        takeResponse(socket, found);
    }
}

}  // namespace

uint32_t resolveHost(const char* name) {
    hostent entry{};
    hostent* result = nullptr;
    int error = 0;
    std::vector<char> buffer(1024);
    for (;;) {
        const int rc =
            gethostbyname_r(name ? name : "", &entry, buffer.data(), buffer.size(), &result, &error);
        // ERANGE means the buffer was too small: the buffer is doubled and the lookup retried; any
        // other result, or reaching the cap, stops the loop.
        if (rc != ERANGE || buffer.size() >= kLookupBufferLimit) break;
        buffer.resize(buffer.size() * 2);
    }
    // Only an IPv4 entry with at least one address is accepted; anything else throws.
    if (result == nullptr || result->h_addrtype != AF_INET || result->h_addr_list[0] == nullptr) {
        throw SocketError(0, resolverText(error), __FILE__, __LINE__);
    }
    uint32_t address = 0;
    // The first address is copied byte for byte, so it stays in network order.
    std::memcpy(&address, result->h_addr_list[0], sizeof address);
    return address;
}

uint32_t getEnv(const char* name, uint32_t defaultAddress) {
    const char* value = std::getenv(name);
    if (value == nullptr) return defaultAddress;
    try {
        return resolveHost(value);
    } catch (const std::exception& error) {
        std::cerr << "getEnv " << name << " convert failed! " << error.what() << std::endl;
        return defaultAddress;
    }
}

void ping(std::vector<ServerInfo>& found) {
    UdpSocket socket;
    SocketOption::broadcast(socket).apply();
    std::string hostName;
    if (!localHostName(&hostName)) throw DebugException("gethostname", errno, __FILE__, __LINE__);
    // This host's own address is looked up only when TRANSMIT_NIC names no interface.
    uint32_t interfaceAddress = getEnv(kTransmitNic, htonl(INADDR_ANY));
    // INADDR_ANY means TRANSMIT_NIC gave no address; a failure to resolve the host's own name then
    // throws SocketError.
    if (interfaceAddress == htonl(INADDR_ANY)) interfaceAddress = resolveHost(hostName.c_str());
    socket.bind(ntohl(interfaceAddress), 0);
    socket.associate(kDiscoveryGroup, kDiscoveryPort);
    SocketOption::multicastInterface(socket, interfaceAddress).apply();
    // The ping crosses at most two router hops, and loopback lets a server on this host hear it
    // too.
    SocketOption::multicastTtl(socket, kDiscoveryTtl).apply();
    SocketOption::multicastLoop(socket, true).apply();
    PingRequest request;
    sendDatagram(request, socket, nullptr);
    // Blocks until 1000 ms pass with no datagram, so a ping takes at least a second.
    collectResponses(socket, found);
}

void pingResponder(PingListener& listener) {
    PingResponder().run(listener);
}

}  // namespace orvo
