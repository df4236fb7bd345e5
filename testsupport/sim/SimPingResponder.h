// Answers discovery pings for one simulated server: receives on the discovery group (234.27.27.27,
// port 9797), joined on the interface of the server's own address, and answers each ping (a bare
// 4-byte header of type 17) with a PingResponse (type 18, the server's host name) sent from the
// server's own address. Malformed datagrams are ignored. Its wire code is the simulator's own.
// open() and destruction belong to the owning thread; serve() runs on a thread of its own until the
// stop signal is raised.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace orvosim {

class SimCore;
class StopSignal;

namespace pm {
constexpr uint8_t kPingRequest = 17;
constexpr uint8_t kPingResponse = 18;
constexpr const char* kDiscoveryGroup = "234.27.27.27";
constexpr uint16_t kDiscoveryPort = 9797;
}  // namespace pm

class SimPingResponder {
  public:
    // *core must outlive the responder.
    explicit SimPingResponder(SimCore& core) : core_(core) {}
    ~SimPingResponder();
    SimPingResponder(const SimPingResponder&) = delete;
    SimPingResponder& operator=(const SimPingResponder&) = delete;

    // Binds and joins; false with *error set when the group or the server's address cannot be used.
    bool open(std::string* error);
    // Answers pings until the stop signal is raised or receiving fails.
    void serve(const StopSignal& stop);

  private:
    // Answers one datagram when it is a ping.
    void answer(const char* datagram, ssize_t length, const sockaddr_in& requester);

    SimCore& core_;     // the server's state: options, library revision, transcript, sequence
    int groupFd_ = -1;  // bound to the group and port, a member of the group
    int replyFd_ = -1;  // bound to the server's address; answers leave from it
    std::string name_;  // the host name the answers carry
};

}  // namespace orvosim
