// STATUS SOURCE request to a playout zone: the zone's source type (a media_src_type, -1 for a word
// outside the table) and its specification. Completes when SOURCE and INFO are in place.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "RcCmdTmpl.h"
#include "RcEnums.h"

class RcCmd_STATUS_SOURCE : public RcCmdTmplCB<RcCmd_STATUS_SOURCE> {
  public:
    explicit RcCmd_STATUS_SOURCE(const std::string& dest);

    int sourceType() const { return type_; }
    const std::string& info() const { return info_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    int type_ = MST_NONE;  // a media_src_type
    std::string info_;     // the INFO text
};
