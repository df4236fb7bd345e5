// A server's side of discovery: joins the discovery group on the interface TRANSMIT_NIC names (any
// interface when unset) and answers every PingRequest with a PingResponse carrying this host's name,
// sent to the requester's address and port. Malformed datagrams are ignored.
// run() serves on the calling thread until stop() or a socket error; stop() may be called from any
// thread, before or during run(). Owns its sockets and its stop signal.
#pragma once

#include <vector>

namespace orvo {

class PingListener;
class UdpSocket;

class PingResponder {
  public:
    PingResponder();
    PingResponder(const PingResponder&) = delete;
    PingResponder& operator=(const PingResponder&) = delete;
    ~PingResponder();

    // Answers pings until stop() or a socket error; a socket error is written to standard error, the
    // socket closed, and run returns. `listener` is told of each ping before it is answered.
    void run(PingListener& listener);
    // Makes run() return promptly, now or as soon as it starts.
    void stop();

  private:
    void serve(UdpSocket& socket, PingListener& listener);

    int stopFd_;  // an eventfd, readable once stop() was called; -1 when it could not be made
};

}  // namespace orvo
