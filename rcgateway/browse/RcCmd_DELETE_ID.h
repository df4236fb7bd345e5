// DELETE request for one album (optionally with its tracks), playlist or track.
// Completes on any acknowledgement. Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "RcCmdOwnerCB.h"

class RcCmd_DELETE_ID : public RcCmdOwnerCB<RcCmd_DELETE_ID> {
  public:
    // kind is "MEDIA", "PLAYLIST" or "TRACK"; withTracks adds "TRACK" to a MEDIA delete.
    RcCmd_DELETE_ID(uint32_t id, const std::string& kind, bool withTracks, GW_rctr* owner);

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;
};
