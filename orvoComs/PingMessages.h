// The discovery datagrams: PingRequest (type 17, a header only), which a client sends to the discovery
// group, and PingResponse (type 18, the responder's host name as a String), which a responder sends
// back. A received response is read from the bytes of its datagram alone, never past them.
// Value types; one thread.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <optional>
#include <string>

#include "PlayerMessage.h"

namespace orvo {

class PingRequest : public PlayerMessage {
  public:
    PingRequest() : PlayerMessage(kPingRequestType) {}
};

class PingResponse : public PlayerMessage {
  public:
    // For sending: this host's name, empty when it cannot be read.
    PingResponse();
    uint32_t serialise(MessageWriter& out) override;

    // The response a datagram of `length` bytes holds: its header, then a String whose count is at
    // most 1024 and whose bytes all arrived (the name ends at its first zero byte; bytes after the
    // String are ignored). Nothing when the datagram is shorter than that or not of type 18.
    static std::optional<PingResponse> fromDatagram(const char* data, size_t length);

    std::string hostName;

  private:
    PingResponse(const MessageHeader& received, std::string name);
};

// This host's name (gethostname into a 256-byte buffer); false with errno set when it cannot be read.
bool localHostName(std::string* name);

// Serialises `message` and sends it as one datagram to `to`, or to the socket's associated address
// when `to` is null. Socket failures pass on.
void sendDatagram(PlayerMessage& message, Socket& socket, const sockaddr_in* to);

}  // namespace orvo
