// STATUS ONLINE request: the server's online state (an OnlineState) and its online session id.
// Completes when ONLINE is in place. Its state-word reader serves STATUS ONLINE ID too.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "RcCmdTmpl.h"
#include "RcEnums.h"

class RcCmd_STATUS_ONLINE : public RcCmdTmplCB<RcCmd_STATUS_ONLINE> {
  public:
    RcCmd_STATUS_ONLINE();

    // YES, NO, CONNECTING, DISCONNECTING and UNKNOWN set state; any other word logs and leaves it.
    static void parseState(const std::string& word, int& state);

    int onlineState() const { return state_; }
    const std::string& sessionId() const { return sessionId_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    int state_ = RCGW_ONLINE_UNKNOWN;
    std::string sessionId_;
};
