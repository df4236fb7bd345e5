// SEARCH CACHE OPEN request: opens the server's search cache of one list type; the
// reply gives its marker and its number of entries. Completes only on a readable
// reply. Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "RcCmdOwnerCB.h"

class RcCmd_SEARCH_CACHE_OPEN : public RcCmdOwnerCB<RcCmd_SEARCH_CACHE_OPEN> {
  public:
    // listName is a list-type name ("MEDIA", "ARTIST", ...).
    RcCmd_SEARCH_CACHE_OPEN(const std::string& listName, GW_rctr* owner);

    const std::string& marker() const { return marker_; }
    int count() const { return count_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    std::string marker_;
    int count_ = -1;
};
