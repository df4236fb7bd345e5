#include "BrowseMatchPlay.h"

#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "PlayoutGateway.h"
#include "RcCmd_SEARCH_COMMIT.h"
#include "RcCmd_SEARCH_COUNT.h"
#include "RcKeywords.h"

using namespace RcKeywords;

namespace {
// The temporary playlist of a zone: four 0xFF bytes, "Temp " and the zone's name less its first
// character (nothing for a zone of one character or none).
std::string tempName(const PlayoutGateway* zone) {
    const std::string dest = zone ? zone->GetDest() : std::string();
    return std::string("\xFF\xFF\xFF\xFF", 4) + "Temp " + (dest.empty() ? std::string() : dest.substr(1));
}
}  // namespace

BrowseMatchPlay::BrowseMatchPlay(GatewayBase* gateway, PlayoutGateway* zone, const std::string& match,
                                 const std::string& category, const std::string& name, GW_rctr* owner)
    : zone_(zone),
      name_(name.empty() ? tempName(zone) : name),
      gateway_(gateway),
      match_(match),
      category_(category),
      owner_(owner) {}

bool BrowseMatchPlay::count() {
    ++refct;  // survive the send even when the count is released at once; freed below when unused
    bool sent = false;
    if (!zone_) {
        GWLogMsg(GWL_Warn, "BrowseMatchPlay::count - no zone, nothing sent");
    } else {
        auto* cmd = new RcCmd_SEARCH_COUNT(this, kw_TRACKDB, 0, category_, match_, std::string(), false,
                                           false, true, this);
        sent = gateway_->getCmdGateway()->SendPkt(cmd);
    }
    Release();
    return sent;
}

void BrowseMatchPlay::ack_SEARCH_COUNT(RcCmd_SEARCH_COUNT* cmd, GWCmdResult& r) {
    if (r.code != GWCmdResult::OK) return complete_(r);
    tag_ = cmd->tag();
    count_ = cmd->count();
    auto* commit = new RcCmd_SEARCH_COMMIT(tag_, name_, this);  // also for a count of 0
    commit->setCallback(MakeCallBack(this, &BrowseMatchPlay::ack_SEARCH_COMMIT));
    gateway_->getCmdGateway()->SendPkt(commit);
}

void BrowseMatchPlay::ack_SEARCH_COMMIT(RcCmd_SEARCH_COMMIT* cmd, GWCmdResult& r) {
    if (r.code == GWCmdResult::OK) listId_ = cmd->playlistId();
    complete_(r);
}

void BrowseMatchPlay::complete_(GWCmdResult& r) {
    if (callback_) (*callback_)(this, r);
}
