// SEARCH CACHE FIND request by name or start text: the position of the first
// matching entry of an open search cache and, when asked, the number of matches.
// Completes only on a readable reply. Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "RcCmdOwnerCB.h"

class RcCmd_SEARCH_CACHE_FIND_ST : public RcCmdOwnerCB<RcCmd_SEARCH_CACHE_FIND_ST> {
  public:
    // direction 1 sends NEXT, 2 PREV, other values neither; empty start and name are left out.
    RcCmd_SEARCH_CACHE_FIND_ST(GW_rctr* owner, const std::string& marker, const std::string& start,
                               int direction, const std::string& name, bool wantCount);

    const std::string& marker() const { return marker_; }
    int position() const { return position_; }
    uint32_t matchCount() const { return matchCount_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    std::string marker_;
    int position_ = -1;
    uint32_t matchCount_ = 0;
};
