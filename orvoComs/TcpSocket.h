// A stream Socket that can also listen and accept connections.
// Owns its handle. Not synchronised: one thread at a time.
#pragma once

#include <memory>

#include "Socket.h"

namespace orvo {

class TcpSocket : public Socket {
  public:
    TcpSocket() : Socket(kStreamSocket) {}
    TcpSocket(const char* host, uint16_t port) : Socket(kStreamSocket, host, port) {}
    // Wraps an accepted handle (owned from now on) with its peer's address.
    TcpSocket(SocketHandle handle, const sockaddr_in& peer) : Socket(handle, peer) {}
    ~TcpSocket() override;

    using Socket::accept;
    // Accepts one connection; kNoSocket when none is waiting on a non-blocking socket.
    SocketHandle accept() override;
    SocketHandle accept(sockaddr* peer, int* length) override;
    void listen(int backlog) override;
    // Listens with a backlog of 1 and accepts one connection. Caller owns the result.
    std::unique_ptr<TcpSocket> acceptConnection();
};

}  // namespace orvo
