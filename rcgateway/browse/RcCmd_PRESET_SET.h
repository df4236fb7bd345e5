// PRESET SET request: makes a preset of the library, an artist, a genre or one id,
// optionally naming it; the reply gives the preset's total and name. Completes only
// on a reply that carries them. Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "RcCmdOwnerCB.h"

class RcCmd_PRESET_SET : public RcCmdOwnerCB<RcCmd_PRESET_SET> {
  public:
    // source: 0 the library, 1 an artist (text), 2 a genre (text), 3 one id; other values add nothing.
    RcCmd_PRESET_SET(uint32_t preset, int source, uint32_t id, const std::string& text, bool withName,
                     const std::string& name, GW_rctr* owner);

    uint32_t total() const { return total_; }
    const std::string& name() const { return name_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    uint32_t total_ = 0;
    std::string name_;  // as the reply gave it
    bool withName_;
};
