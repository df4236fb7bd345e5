// STATUS LOOKUP request: the state of the server's lookup queue with the numbers of albums waiting
// for each kind of lookup. Its reader also serves the LOOKUP updates, whose layout is the same one
// place earlier. Sent from any thread, completed on the receive thread.
#pragma once

#include "LookupQueueState.h"
#include "RcCmdTmpl.h"

class RcCmd_STATUS_LOOKUP : public RcCmdTmplCB<RcCmd_STATUS_LOOKUP> {
  public:
    RcCmd_STATUS_LOOKUP();

    // Reads LOOKUP state from parameter i, then ITEM/NUM pairs, into *state (counts the packet does
    // not carry keep their values). True when LOOKUP was in place.
    static bool parseAck(const Packet& p, int i, LookupQueueState* state);

    const LookupQueueState& state() const { return state_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    LookupQueueState state_;
};
