// Server discovery by multicast. ping sends one PingRequest to the discovery group and collects the
// PingResponses that servers send back; pingResponder answers pings for a server (PingResponder gives
// it a stop). The environment variable TRANSMIT_NIC names the local interface both sides use.
// Each call works on its own socket; safe from any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "ServerInfo.h"

namespace orvo {

class PingListener;

constexpr const char* kDiscoveryGroup = "234.27.27.27";
constexpr uint16_t kDiscoveryPort = 9797;
constexpr uint32_t kDiscoveryTtl = 2;   // multicast time-to-live of a ping
constexpr int kResponseWaitMs = 1000;   // a wait this long without a datagram ends a collection
constexpr int kLargestResponse = 2048;  // bytes of a datagram ping reads
constexpr const char* kTransmitNic = "TRANSMIT_NIC";

// Sends one ping from the interface TRANSMIT_NIC names (or this host's own address) and appends one
// ServerInfo per response, until kResponseWaitMs pass without a datagram. Datagrams that hold no
// whole response are ignored. Writes "Ping response from <name>" for each to standard output.
// Socket failures throw SocketError; an unreadable host name throws DebugException "gethostname".
void ping(std::vector<ServerInfo>& found);

// Answers pings on the discovery port until a socket error, which it writes to standard error
// before it returns. Calls listener.pingReceived before each answer.
void pingResponder(PingListener& listener);

// The address (network order) the environment variable `name` holds as a host name or dotted text;
// `defaultAddress` when it is not set or cannot be resolved (then a line on standard error says so).
uint32_t getEnv(const char* name, uint32_t defaultAddress);

// The first IPv4 address (network order) of a host name or dotted text. Throws SocketError with error
// number 0 and the resolver's reason ("Host not found", "Try again", ...).
uint32_t resolveHost(const char* name);

}  // namespace orvo
