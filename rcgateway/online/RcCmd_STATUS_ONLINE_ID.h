// STATUS ONLINE ID request: the state of one online session: the online state and the session's
// try number, total, status and info texts. Completes when ONLINE, ID and STATUS are in place.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "OnlineStatus.h"
#include "RcCmdTmpl.h"
#include "RcEnums.h"

class RcCmd_STATUS_ONLINE_ID : public RcCmdTmplCB<RcCmd_STATUS_ONLINE_ID> {
  public:
    explicit RcCmd_STATUS_ONLINE_ID(const std::string& sessionId);

    int onlineState() const { return state_; }
    const OnlineStatus& status() const { return status_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    int state_ = RCGW_ONLINE_UNKNOWN;
    OnlineStatus status_;
};
