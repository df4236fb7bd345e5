/*
 * Writes a track-id list as a chain of requests of at most kIdsPerRequest ids. The private
 * constructor adds COMMIT and this chunk's ids; the public ones then add the target (an existing
 * playlist, a new named one or a new unnamed one) and REPLACE. Each OK reply either sends the next
 * chunk to the playlist the server named or, for the last chunk, completes into target_.
 */
#include "RcCmd_SEARCH_COMMIT_ID.h"

#include <algorithm>

#include "BrowsePLTracks.h"
#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_SEARCH_COMMIT_ID::RcCmd_SEARCH_COMMIT_ID(GatewayBase* gateway, BrowsePLTracks* target, Ids ids,
                                               uint32_t firstItem, GW_rctr* owner, int)
    : RcCmdTmpl(kw_SEARCH, ServerDestId),
      gateway_(gateway),
      target_(target),
      items_(ids ? std::move(ids) : std::make_shared<const std::vector<uint32_t>>()),
      firstitem_(firstItem),
      owner_(owner) {
    getPacket().AddParam(kw_COMMIT, "");
    fillpkt_();
}

RcCmd_SEARCH_COMMIT_ID::RcCmd_SEARCH_COMMIT_ID(GatewayBase* gateway, BrowsePLTracks* target,
                                               uint32_t playlistId, Ids ids, uint32_t firstItem, bool replace,
                                               GW_rctr* owner)
    : RcCmd_SEARCH_COMMIT_ID(gateway, target, std::move(ids), firstItem, owner, 0) {
    playlistId_ = playlistId;  // a chain failing at this chunk still names the playlist it writes
    getPacket().AddParam(kw_PLAYLIST, std::to_string(playlistId));
    if (replace) getPacket().AddParam(kw_REPLACE, "");
}

RcCmd_SEARCH_COMMIT_ID::RcCmd_SEARCH_COMMIT_ID(GatewayBase* gateway, BrowsePLTracks* target,
                                               const std::string& name, Ids ids, bool replace, GW_rctr* owner)
    : RcCmd_SEARCH_COMMIT_ID(gateway, target, std::move(ids), 0, owner, 0) {
    getPacket().AddParam(kw_NAME, name);
    if (replace) getPacket().AddParam(kw_REPLACE, "");
}

RcCmd_SEARCH_COMMIT_ID::RcCmd_SEARCH_COMMIT_ID(GatewayBase* gateway, BrowsePLTracks* target, Ids ids,
                                               GW_rctr* owner)
    : RcCmd_SEARCH_COMMIT_ID(gateway, target, std::move(ids), 0, owner, 0) {}

void RcCmd_SEARCH_COMMIT_ID::fillpkt_() {
    const size_t n = items_->size();
    // An empty list reaches this branch at item 0: the request then carries no ids, itemssent_
    // stays 0 and the first reply completes.
    if (firstitem_ >= n) {
        GWLogMsg(GWL_Warn, "RcCmd_SEARCH_COMMIT_ID::fillpkt_ firstitem %i items_->size() %i",
                 static_cast<int>(firstitem_), static_cast<int>(n));
        return;
    }
    // Example with 95 ids: chunks start at 0, 40 and 80 and carry 40, 40 and 15 ids.
    itemssent_ = static_cast<uint32_t>(std::min<size_t>(n - firstitem_, kIdsPerRequest));
    for (uint32_t i = firstitem_; i < firstitem_ + itemssent_; ++i)
        getPacket().AddParam(kw_ID, std::to_string((*items_)[i]));
}

void RcCmd_SEARCH_COMMIT_ID::docallback_(GWCmdResult& r) {
    // With a null target the completion is dropped.
    if (target_) target_->ack_SEARCH_COMMIT_ID(this, r);
}

bool RcCmd_SEARCH_COMMIT_ID::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    // The playlist id must be the second parameter; otherwise the reply is rejected before any
    // callback or continuation.
    if (ack.GetParamTag(2) != kw_PLAYLIST) return false;
    GWLogMsg(GWL_Debug, "RcCmd_SEARCH_COMMIT_ID::HandleAck_OK firstitem_ %i itemssent_ %i items_->size() %i",
             static_cast<int>(firstitem_), static_cast<int>(itemssent_), static_cast<int>(items_->size()));
    playlistId_ = rcAtoU32(ack.GetParamValue(2));
    // NAME is optional and read only from the third parameter.
    name_ = ack.GetParamTag(3) == kw_NAME ? ack.GetParamValue(3) : std::string();
    const uint32_t next = firstitem_ + itemssent_;
    // With 95 ids, the reply to the chunk at 40 has next 80, which is below 95, so another chunk
    // is sent. The reply to the chunk at 80 has next 95 and completes.
    if (next >= items_->size()) {
        docallback_(r);
        return true;
    }
    // The next chunk goes to the playlist the server named, under this command's id.
    auto* more =
        new RcCmd_SEARCH_COMMIT_ID(gateway_, target_, playlistId_, items_, next, false, owner_.get());
    more->setId(id());
    gateway_->getCmdGateway()->SendPkt(more);
    return true;
}
