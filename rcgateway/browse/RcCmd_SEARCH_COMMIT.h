// SEARCH COMMIT request: turns a tagged search result into a playlist of the given name, replacing
// one of that name; the reply gives the playlist's id. Holds an optional owner.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "RcCmdOwnerCB.h"

class RcCmd_SEARCH_COMMIT : public RcCmdOwnerCB<RcCmd_SEARCH_COMMIT> {
  public:
    RcCmd_SEARCH_COMMIT(int tag, const std::string& name, GW_rctr* owner);

    // The playlist the server made (the reply's first ID); 0 when the reply had none.
    uint32_t playlistId() const { return playlistId_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    uint32_t playlistId_ = 0;
};
