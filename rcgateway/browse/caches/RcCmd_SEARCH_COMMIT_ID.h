// SEARCH COMMIT with explicit track ids: writes a whole track list into a playlist, at most 40 ids
// per request. A list of N ids costs max(1, ceil(N/40)) requests under the first one's command id:
// each reply sends the next chunk to the playlist id the server returned, and only the last reply
// (or the first failure) completes, into the BrowsePLTracks given. The id list is shared by the
// chain's requests and freed with the last of them, whether the chain ends, fails or is dropped.
// Holds an optional owner. Sent from any thread; replies and follow-ups on the receive thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GW_rctr.h"
#include "RcCmdTmpl.h"

class BrowsePLTracks;
class GatewayBase;

class RcCmd_SEARCH_COMMIT_ID : public RcCmdTmpl {
  public:
    typedef std::shared_ptr<const std::vector<uint32_t>> Ids;
    static constexpr uint32_t kIdsPerRequest = 40;

    // An existing playlist, and every continuation: the ids from firstItem on, PLAYLIST the id.
    // *gateway and *target (may be null) must outlive the chain.
    RcCmd_SEARCH_COMMIT_ID(GatewayBase* gateway, BrowsePLTracks* target, uint32_t playlistId, Ids ids,
                           uint32_t firstItem, bool replace, GW_rctr* owner);
    // A new playlist of the given name.
    RcCmd_SEARCH_COMMIT_ID(GatewayBase* gateway, BrowsePLTracks* target, const std::string& name, Ids ids,
                           bool replace, GW_rctr* owner);
    // A new unnamed playlist.
    RcCmd_SEARCH_COMMIT_ID(GatewayBase* gateway, BrowsePLTracks* target, Ids ids, GW_rctr* owner);

    // The playlist written: from the reply; before it, the one this request names (0 for a new one).
    uint32_t playlistId() const { return playlistId_; }
    const std::string& name() const { return name_; }  // from the reply; empty without NAME
    uint32_t firstItem() const { return firstitem_; }
    uint32_t itemsSent() const { return itemssent_; }

    void docallback_(GWCmdResult& r) override;

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    RcCmd_SEARCH_COMMIT_ID(GatewayBase* gateway, BrowsePLTracks* target, Ids ids, uint32_t firstItem,
                           GW_rctr* owner, int);
    // Adds this request's ids.
    void fillpkt_();

    uint32_t playlistId_ = 0;
    std::string name_;
    GatewayBase* gateway_;
    BrowsePLTracks* target_;
    Ids items_;
    uint32_t firstitem_;
    uint32_t itemssent_ = 0;
    GW_refct owner_;
};
