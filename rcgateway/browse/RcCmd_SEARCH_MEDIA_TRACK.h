// SEARCH MEDIA TRACK request: one page of the tracks of an album or playlist, read
// into a vector of entries. Each follow-up page is sent from the acknowledgement of
// the one before, as a new command with a clone of the callback and the same command
// id; the listing completes once, after its last page. A page that cannot be read
// completes it at once with an ERROR result and the entries read so far.
// Sent from any thread; replies and follow-up pages run on the receive thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BrowseItem.h"
#include "RcCmdOwnerCB.h"

class GatewayBase;

class RcCmd_SEARCH_MEDIA_TRACK : public RcCmdOwnerCB<RcCmd_SEARCH_MEDIA_TRACK> {
  public:
    // kind is "MEDIA" (an album) or "PLAYLIST"; none asks the server to mark tracks without
    // audio; offset counts the entries received by earlier pages.
    // REQUIRES: *gw and *entries outlive the listing (owner keeps the vector's holder alive).
    RcCmd_SEARCH_MEDIA_TRACK(GatewayBase* gw, uint32_t id, const std::string& kind,
                             std::vector<BrowseItem>* entries, bool none, uint32_t from, uint32_t count,
                             GW_rctr* owner, uint32_t offset);

    bool eof() const { return eof_; }
    std::vector<BrowseItem>* entries() const { return entries_; }
    uint32_t listId() const { return id_; }
    uint32_t offset() const { return offset_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    bool sendNextPage_();

    bool eof_ = false;
    std::vector<BrowseItem>* entries_;
    GatewayBase* gw_;
    uint32_t id_;
    std::string kind_;
    bool none_;
    uint32_t from_;
    uint32_t count_;
    uint32_t offset_;
};
