// PRESET CLEAR request for one preset. Completes on any acknowledgement.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>

#include "RcCmdOwnerCB.h"

class RcCmd_PRESET_CLEAR : public RcCmdOwnerCB<RcCmd_PRESET_CLEAR> {
  public:
    RcCmd_PRESET_CLEAR(uint32_t preset, GW_rctr* owner);

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;
};
