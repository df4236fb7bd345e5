// SEARCH CACHE LIST request: one page of entries of an open search cache, read into
// a list sink. Each follow-up page is sent from the acknowledgement of the one before,
// as a new command with a clone of the callback and the same command id; the listing
// completes once. A page that cannot be read completes it with an ERROR result and
// the entries read so far. Sent from any thread; replies run on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "GetCacheGenericList.h"
#include "RcCmdOwnerCB.h"

class GatewayBase;

class RcCmd_SEARCH_CACHE_LIST : public RcCmdOwnerCB<RcCmd_SEARCH_CACHE_LIST> {
  public:
    // Lists count entries (0: as many as the server gives) from position from; done
    // counts the entries delivered by earlier pages. A reference on sink is held.
    // REQUIRES: *gw outlives the listing.
    RcCmd_SEARCH_CACHE_LIST(GatewayBase* gw, GW_rctr* owner, GetCacheGenericList* sink,
                            const std::string& marker, bool fixed, uint32_t from, uint32_t count,
                            uint32_t done);

    const std::string& replyMarker() const { return replyMarker_; }
    bool eof() const { return eof_; }
    GetCacheGenericList* sink() const { return sink_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    bool sendNextPage_(uint32_t done);

    std::string replyMarker_;
    bool eof_ = false;
    GetCacheGenericList* sink_;
    std::string marker_;
    bool fixed_;
    uint32_t from_;
    uint32_t count_;
    uint32_t done_;
    GW_refct sinkRef_;
    GatewayBase* gw_;
};
