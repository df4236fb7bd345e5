/*
 * Runs the disc query as a chain of replies. Send issues STATUS CD MEDIA, and its reply fills the
 * disc's identity. When tracks were asked for, the reply then starts one track search by media id,
 * whose items become the CDTrack list. Every path ends in complete_, so the owner's callback runs
 * once with the last result.
 */
#include "CompCmd_CD_Data.h"

#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "RcCmd_SEARCH_MEDIA_TRACK.h"
#include "RcCmd_STATUS_CD_MEDIA.h"
#include "RcKeywords.h"

using namespace RcKeywords;

CompCmd_CD_Data::CompCmd_CD_Data(GatewayBase* gateway, int drive, bool withTracks)
    : gateway_(gateway), drive_(drive), withTracks_(withTracks) {}

void CompCmd_CD_Data::Send() {
    auto* cmd = new RcCmd_STATUS_CD_MEDIA(drive_, this);
    cmd->setCallback(MakeCallBack(this, &CompCmd_CD_Data::ack_STATUS_CD_MEDIA));
    gateway_->getCmdGateway()->SendPkt(cmd);
    GWLogMsg(GWL_Debug, "CompCmd_CD_Data :: Send - sent status command");
}

void CompCmd_CD_Data::ack_STATUS_CD_MEDIA(RcCmd_STATUS_CD_MEDIA* cmd, GWCmdResult& result) {
    // A failed status or an absent disc reports at once, with mediaKnown_ still false and data_
    // still empty.
    if (result.code != GWCmdResult::OK || !cmd->present) return complete_(result);
    mediaKnown_ = true;
    mediaId_ = cmd->mediaId;
    data_.name = cmd->name;
    data_.artist = cmd->artist;
    data_.genre = cmd->genre;
    data_.lookedUp = cmd->lookedUp;
    // Without tracks the status result is reported as it is, and data_.tracks stays empty.
    if (withTracks_) return send_smt();
    complete_(result);
}

void CompCmd_CD_Data::send_smt() {
    auto* cmd =
        new RcCmd_SEARCH_MEDIA_TRACK(gateway_, mediaId_, kw_MEDIA, &items_, true, 1, kMaxTracks, this, 0);
    cmd->setCallback(MakeCallBack(this, &CompCmd_CD_Data::ack_SEARCH_MEDIA_TRACK));
    gateway_->getCmdGateway()->SendPkt(cmd);
    GWLogMsg(GWL_Debug, "CompCmd_CD_Data::send_smt - sent SEARCH MEDIA TRACK command");
}

void CompCmd_CD_Data::ack_SEARCH_MEDIA_TRACK(RcCmd_SEARCH_MEDIA_TRACK*, GWCmdResult& result) {
    if (result.code == GWCmdResult::OK) {
        // The list is cleared first so that it holds only this search's items. Each length is left
        // at 0, and mediaPresent comes from the item's media flag.
        data_.tracks.clear();
        for (const BrowseItem& item : items_)
            data_.tracks.push_back(CDTrack{item.id, item.name, 0, item.media});
    } else {
        // On failure the tracks are left as they were (empty on this path), and the failing result
        // is still reported below.
        GWLogMsg(GWL_Warn, "CompCmd_CD_Data::ack_SEARCH_MEDIA_TRACK SEARCH MEDIA TRACK returned %s",
                 result.toString().c_str());
    }
    complete_(result);
}

void CompCmd_CD_Data::complete_(GWCmdResult& result) {
    if (callback_) (*callback_)(this, result);
}
