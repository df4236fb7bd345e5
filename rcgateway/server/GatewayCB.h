// GatewayCB: the listener of a Gateway. Every operation has an empty default; the embedder overrides
// what it uses. Listeners are never deleted through this interface. Called on the connection's
// receive thread.
#pragma once

#include <string>

#include "GWCmdResult.h"

class GatewayCB {
  public:
    // The start-up exchange has finished.
    virtual void GCB_ready(bool /*haveServer*/, int /*numZones*/, int /*numDrives*/) {}
    // Never called by the library.
    virtual void GCB_unused() {}
    virtual void GCB_ack_ping(int /*cmdId*/, GWCmdResult /*result*/) {}
    virtual void GCB_ack_get_power_mode(int /*cmdId*/, int /*mode*/, GWCmdResult /*result*/) {}
    virtual void GCB_ack_set_power_mode(int /*cmdId*/, GWCmdResult /*result*/) {}
    virtual void GCB_ack_power_updates(int /*cmdId*/, GWCmdResult /*result*/) {}
    virtual void GCB_broadcast(const std::string& /*message*/, const std::string& /*type*/,
                               const std::string& /*detail*/) {}
    // The server's power mode has changed.
    virtual void GCB_power_mode(int /*mode*/) {}

  protected:
    ~GatewayCB() = default;
};
