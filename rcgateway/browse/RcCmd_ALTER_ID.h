// ALTER request: renames an album, track, playlist or preset, or changes its artist
// and genre. Completes on any acknowledgement. Sent from any thread, completed on
// the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "RcCmdOwnerCB.h"

class RcCmd_ALTER_ID : public RcCmdOwnerCB<RcCmd_ALTER_ID> {
  public:
    // kind is "MEDIA", "TRACK", "PLAYLIST" or "PRESET"; empty texts are left out.
    RcCmd_ALTER_ID(uint32_t id, const std::string& kind, const std::string& name, const std::string& artist,
                   const std::string& genre);

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;
};
