// STATUS MODE request to a playout zone: the zone's play state (a PlayState).
// Completes when the reply carries MODE at parameter 2. Sent from any thread, completed on the
// receive thread.
#pragma once

#include <string>

#include "RcCmdTmpl.h"
#include "RcEnums.h"

class RcCmd_STATUS_MODE : public RcCmdTmplCB<RcCmd_STATUS_MODE> {
  public:
    explicit RcCmd_STATUS_MODE(const std::string& dest);

    int mode() const { return mode_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    int mode_ = PRS_Unset;  // a PlayState
};
