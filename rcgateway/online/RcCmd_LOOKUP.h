// LOOKUP MEDIA request: asks the lookup service to look up one album (all of it, or its text or
// cover art). The reply gives the lookup session id and the online session id, each marked NEW
// when the request started it. Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "RcCmdTmpl.h"

class RcCmd_LOOKUP : public RcCmdTmplCB<RcCmd_LOOKUP> {
  public:
    // albumId 0 sends no ID; itemKinds: LookupItemKinds bits (1 Text, 2 CoverArt, 3 both: FULL).
    RcCmd_LOOKUP(uint32_t albumId, int itemKinds);

    const std::string& lookupSessionId() const { return lookupSession_; }
    bool newLookupSession() const { return newLookup_; }
    const std::string& onlineSessionId() const { return onlineSession_; }
    bool newOnlineSession() const { return newOnline_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    std::string lookupSession_;
    bool newLookup_ = false;
    std::string onlineSession_;
    bool newOnline_ = false;
};
