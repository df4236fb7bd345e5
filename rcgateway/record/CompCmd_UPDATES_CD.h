// CompCmd_UPDATES_CD: the subscription to a server's CD tray and disc updates on servers older than
// 01.03: STATUS <UPDATE><CD><TRAY>on and STATUS <UPDATE><CD><MEDIA>on, sent together. It reports
// once, through its callback: after both succeeded, or at the first failure. Reference counted: each
// of its two commands holds it. Sent on the caller's thread; completed on the receive thread.
#pragma once

#include <memory>

#include "CallBackAdaptorArg2.h"
#include "GWCmdResult.h"
#include "GW_rctr.h"
#include "RcCmdSimpleCB.h"

class GatewayBase;

class CompCmd_UPDATES_CD : public GW_rctr {
  public:
    typedef CallBackAdaptorArg2<CompCmd_UPDATES_CD*, GWCmdResult&> Callback;

    // One of the two requests; holds a counted reference on its composite.
    class RcCmdSimple_UPDATES_CD : public RcCmdSimpleCB {
      public:
        explicit RcCmdSimple_UPDATES_CD(CompCmd_UPDATES_CD* composite);

      private:
        GW_refct compositeRef_;
    };

    // REQUIRES: *gateway outlives the composite.
    CompCmd_UPDATES_CD(GatewayBase* gateway, bool on);

    // Takes ownership of cb. Set, with the id, before Send.
    void setCallback(Callback* cb) { callback_.reset(cb); }
    void setId(int id) { cmdId_ = id; }
    int id() const { return cmdId_; }
    bool on() const { return on_; }

    // Sends both requests. The caller must not touch the composite afterwards unless it holds a
    // reference on it.
    void Send();
    // The completion of either request.
    void ack_step(RcCmdSimpleCB* cmd, GWCmdResult& result);

  private:
    void sendStep_(const char* what);

    std::unique_ptr<Callback> callback_;
    GatewayBase* gateway_;
    bool on_;
    int cmdId_ = -1;
    int steps_ = 0;  // requests succeeded so far; -1 once one failed
};
