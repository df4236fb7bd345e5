// STATUS POS request to a playout zone: the position within the current track, whole seconds from
// POS and microseconds from the optional MSECS. Completes when POS is in place.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "RcCmdTmpl.h"
#include "RcHMS.h"

class RcCmd_STATUS_POS : public RcCmdTmplCB<RcCmd_STATUS_POS> {
  public:
    explicit RcCmd_STATUS_POS(const std::string& dest);

    const RcHMS& position() const { return position_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    RcHMS position_;
};
