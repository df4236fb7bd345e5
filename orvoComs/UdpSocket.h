// A datagram Socket, used by server discovery.
// Owns its handle. Not synchronised: one thread at a time.
#pragma once

#include "Socket.h"

namespace orvo {

class UdpSocket : public Socket {
  public:
    UdpSocket() : Socket(kDatagramSocket) {}
    UdpSocket(const char* host, uint16_t port) : Socket(kDatagramSocket, host, port) {}
    ~UdpSocket() override;
};

}  // namespace orvo
