// STATUS LOOKUP SERVICE request: the state of the server's single-album lookup service: the last
// event, the service state, the lookup and online session ids and the progress per item kind. Its
// reader also serves the LOOKUP SERVICE updates, whose layout is the same one place earlier.
// Sent from any thread, completed on the receive thread.
#pragma once

#include "LookupServiceState.h"
#include "RcCmdTmpl.h"

class RcCmd_STATUS_LOOKUP_SERVICE : public RcCmdTmplCB<RcCmd_STATUS_LOOKUP_SERVICE> {
  public:
    RcCmd_STATUS_LOOKUP_SERVICE();

    // Reads LOOKUP, SERVICE, EVENT, STATUS, ID, ONLINE, ID from parameter i, then ITEM groups of
    // DONE, FAILED and LEFT, into *state as it goes. True when the fixed part was in place.
    static bool parseAck(const Packet& p, int i, LookupServiceState* state);

    const LookupServiceState& state() const { return state_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    LookupServiceState state_;
};
