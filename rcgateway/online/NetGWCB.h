// NetGWCB: the listener of the online gateway (NetGateway). Result operations begin with the
// command id of the request; state reports from updates carry the mirrored state. Every operation
// has an empty default; a listener overrides what it needs. Called on the receive thread.
#pragma once

#include <string>

#include "GWCmdResult.h"
#include "LookupQueueState.h"
#include "LookupServiceState.h"
#include "OnlineStatus.h"

class NetGWCB {
  public:
    virtual void NGCB_ack_go_online(int /*tid*/, GWCmdResult /*r*/, bool /*wanted*/,
                                    std::string& /*errorType*/) {}
    virtual void NGCB_ack_online_updates(int /*tid*/, GWCmdResult /*r*/) {}
    virtual void NGCB_online(int /*onlineState*/, OnlineStatus& /*status*/) {}
    virtual void NGCB_ack_status_online(int /*tid*/, GWCmdResult /*r*/, int /*onlineState*/,
                                        std::string& /*sessionId*/) {}
    virtual void NGCB_ack_status_online_id(int /*tid*/, GWCmdResult /*r*/, int /*onlineState*/,
                                           OnlineStatus& /*status*/) {}
    virtual void NGCB_ack_status_lookup(int /*tid*/, GWCmdResult /*r*/, LookupQueueState& /*state*/) {}
    virtual void NGCB_ack_lookup_updates(int /*tid*/, GWCmdResult /*r*/) {}
    virtual void NGCB_lookup_queue(LookupQueueState& /*state*/) {}
    virtual void NGCB_ack_update_trackdb(int /*tid*/, GWCmdResult /*r*/, int /*total*/, int /*failed*/,
                                         int /*left*/) {}
    virtual void NGCB_ack_stop_lookup(int /*tid*/, GWCmdResult /*r*/) {}
    virtual void NGCB_ack_lookup_service(int /*tid*/, GWCmdResult /*r*/, std::string /*lookupSessionId*/,
                                         bool /*newLookupSession*/, std::string /*onlineSessionId*/,
                                         bool /*newOnlineSession*/) {}
    virtual void NGCB_ack_cancel_lookup_service(int /*tid*/, GWCmdResult /*r*/) {}
    virtual void NGCB_ack_lookup_service_updates(int /*tid*/, GWCmdResult /*r*/) {}
    virtual void NGCB_ack_status_lookup_service(int /*tid*/, GWCmdResult /*r*/,
                                                LookupServiceState& /*state*/) {}
    virtual void NGCB_lookup_service(LookupServiceState& /*state*/) {}

  protected:
    ~NetGWCB() = default;
};
