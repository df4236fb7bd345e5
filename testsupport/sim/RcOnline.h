// Serves the online side of one remote-control connection of a simulated server: going online and
// offline, the online state, the lookup of the whole track database (the lookup queue) and of one
// album (the lookup service), their polls and update subscriptions. A lookup runs to its end at
// once: its reply is followed by the updates of every step. The online state lives in the library;
// the subscriptions and the updates waiting to go out belong to the connection.
// Runs on the remote-control port's thread; the library is reached under SimCore's lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "FaultPlan.h"
#include "SimCore.h"
#include "SimPacket.h"

namespace orvosim {

class RcOnline {
  public:
    explicit RcOnline(SimCore& core) : core_(core) {}
    RcOnline(const RcOnline&) = delete;
    RcOnline& operator=(const RcOnline&) = delete;

    // Online or Lookup for the requests to "server" this serves; none otherwise.
    static std::optional<RequestKind> classify(const SimPacket& request);

    // The reply to an Online or Lookup request (its changes queue their updates).
    SimPacket answer(const SimPacket& request);

    // Moves the updates waiting to go out to *out, in order.
    void takeUpdates(std::vector<SimPacket>* out);

  private:
    // Each REQUIRES core_.lock() held.
    SimPacket want(const SimPacket& request, bool on);
    SimPacket lookupAll(const SimPacket& request);
    SimPacket lookupOne(const SimPacket& request);
    SimPacket subscribe(const SimPacket& request);
    void onlineUpdate(const std::string& word, bool withTry);
    void queueUpdate(const std::string& state, size_t waiting);
    void serviceUpdate(const std::string& event, const std::string& state, int kinds, bool done);
    SimPacket serviceState(SimPacket packet, int kinds, bool done) const;

    SimCore& core_;
    std::string subscriber_;    // who the updates go to
    bool online_ = false;       // ONLINE updates wanted
    bool queue_ = false;        // LOOKUP updates wanted
    bool queueCounts_ = false;  // with their ITEM counts
    bool service_ = false;      // LOOKUP SERVICE updates wanted
    std::vector<SimPacket> updates_;
};

}  // namespace orvosim
