// A test-only remote-control transport over a real TCP connection: send writes each packet whole
// under a lock; a receive thread reads up to 300 bytes at a time and feeds them to ReceiveChars, so
// that every handler and listener call runs on it, as with the application's connection.
// Threads: send from any thread; stop() wakes the reader with shutdown, joins it, then closes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "RcConnection.h"

namespace interop {

class TcpRcTransport : public RcConnection {
  public:
    TcpRcTransport() = default;
    ~TcpRcTransport() override;
    TcpRcTransport(const TcpRcTransport&) = delete;
    TcpRcTransport& operator=(const TcpRcTransport&) = delete;

    // Connects to address:port; 0 or the errno of the failure.
    int connect(const std::string& address, uint16_t port = 6789);
    // Starts the receive thread. REQUIRES: connected, handlers registered.
    void startReceiving();
    // Stops and joins the receive thread and closes the socket. Safe to repeat.
    void stop();
    // True once the receive thread has seen the server close the connection.
    bool peerClosed() const { return peerClosed_; }

    int sockReadable() override;
    int getHandle() override { return fd_; }
    bool send(const std::string& packetText) override;

  private:
    int fd_ = -1;                          // the connection; -1 when closed
    std::mutex sendLock_;                  // keeps packets of two threads apart
    std::thread reader_;                   // the receive thread
    std::atomic<bool> stopping_{false};    // set by stop()
    std::atomic<bool> peerClosed_{false};  // the server closed or reset
};

}  // namespace interop
