// A test peer for the application's sockets: listens on an ephemeral port of 127.0.0.1, accepts
// one connection, and reads and writes it with bounded waits. Also hands out a port where nothing
// listens. One thread uses it.
#pragma once

#include <cstdint>
#include <string>

class LoopbackPeer {
  public:
    static constexpr int kWaitMs = 5000;  // bound of every wait

    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t port() const { return port_; }
    // Accepts the pending connection; false when none came in time.
    bool accept();
    bool write(const std::string& bytes);
    // Reads until n bytes came, the peer closed or the wait ran out.
    std::string read(size_t n);
    // The errno of the next read: 0 after an orderly end of stream, ECONNRESET after a reset, ETIMEDOUT
    // when nothing happened in time.
    int readError();
    void close();

    // A port of 127.0.0.1 bound by this object but not listened on: connecting to it is refused.
    std::uint16_t refusingPort();

  private:
    int listen_ = -1;                 // the listening socket
    int conn_ = -1;                   // the accepted connection
    int bound_ = -1;                  // the socket that holds the refusing port
    std::uint16_t port_;              // the listening port
    std::uint16_t refusingPort_ = 0;  // the port bound_ holds, once it is bound
};
