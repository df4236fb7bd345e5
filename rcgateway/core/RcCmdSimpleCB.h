// RcCmdSimpleCB: a command whose reply carries nothing but the acknowledgement. The sender adds the
// parameters through getPacket() and sets the callback; the command owns the callback.
// Acknowledged on the connection's receive thread.
#pragma once

#include <string>

#include "RcCmdTmpl.h"

class RcCmdSimpleCB : public RcCmdTmplCB<RcCmdSimpleCB> {
  public:
    RcCmdSimpleCB(const std::string& cmd, const std::string& destId, bool persistent);

    bool isPersistent() override { return persistent_; }
    // False when the acknowledgement has no parameter at all; otherwise calls back.
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

  private:
    bool persistent_;
};
