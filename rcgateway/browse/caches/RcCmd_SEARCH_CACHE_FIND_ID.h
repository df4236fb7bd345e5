// SEARCH CACHE FIND request by id: the position of one entry in an open search
// cache (-1 when the server reports NONE). Completes only on a readable reply.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "RcCmdOwnerCB.h"

class RcCmd_SEARCH_CACHE_FIND_ID : public RcCmdOwnerCB<RcCmd_SEARCH_CACHE_FIND_ID> {
  public:
    RcCmd_SEARCH_CACHE_FIND_ID(const std::string& marker, uint32_t id, GW_rctr* owner);

    const std::string& marker() const { return marker_; }
    int position() const { return position_; }
    uint32_t replyId() const { return replyId_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    std::string marker_;
    int position_ = -1;
    uint32_t replyId_ = 0;
};
