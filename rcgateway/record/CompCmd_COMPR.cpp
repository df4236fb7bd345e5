/*
 * Gathers the server's compression encodings through a chain of replies. Send picks one of two
 * ways to collect ids. Each id is merged into encodings_ with its record and playback bits.
 * queryNext then walks encodings_ one STATUS COMPR ID request at a time. Any failed reply ends the
 * chain at once and reports that result, so the callback runs once.
 */
#include "CompCmd_COMPR.h"

#include "CmdGateway.h"
#include "ConfigCmds.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "RcCmd_STATUS_COMPR.h"
#include "RcCmd_STATUS_COMPR_ID.h"
#include "RcKeywords.h"

namespace {
constexpr const char* kAudioClass = "AUDIO";
constexpr const char* kRecordEncodings = "RecordEncodings";
constexpr const char* kPlaybackEncodings = "PlaybackEncodings";
constexpr const char* kAudioItem = "Audio";
// The zone whose playback encodings are read.
constexpr const char* kPlaybackZone = "Z01";
}  // namespace

CompCmd_COMPR::CompCmd_COMPR(GatewayBase* gateway, bool olderServer)
    : gateway_(gateway), olderServer_(olderServer) {}

void CompCmd_COMPR::Send() {
    // The older path gets every id from one status reply. The newer path needs two configuration
    // reads, record first and then playback.
    if (olderServer_) {
        auto* cmd = new RcCmd_STATUS_COMPR(this, kAudioClass);
        cmd->setCallback(MakeCallBack(this, &CompCmd_COMPR::ack_STATUS_COMPR));
        gateway_->getCmdGateway()->SendPkt(cmd);
    } else {
        readItem_(ServerDestId, kRecordEncodings, &CompCmd_COMPR::ack_RecordEncodings);
    }
}

void CompCmd_COMPR::readItem_(const char* dest, const char* category,
                              void (CompCmd_COMPR::*ack)(RcCmd_CFG_READ_ITEM*, GWCmdResult&)) {
    auto* cmd = new RcCmd_CFG_READ_ITEM(this, dest, category, kAudioItem);
    cmd->setCallback(MakeCallBack(this, ack));
    gateway_->getCmdGateway()->SendPkt(cmd);
}

void CompCmd_COMPR::addEncoding(int id, int bits) {
    for (RecordEncoding& e : encodings_) {
        if (e.id == id) {
            // An id seen in both lists, for example 3 in both RecordEncodings and
            // PlaybackEncodings, ends up as one entry with RECORD | PLAYOUT.
            e.rptype |= bits;
            return;
        }
    }
    // New ids are appended, so the vector keeps the order in which ids were first seen.
    encodings_.emplace_back(id);
    encodings_.back().rptype = bits;
}

void CompCmd_COMPR::ack_STATUS_COMPR(RcCmd_STATUS_COMPR* cmd, GWCmdResult& result) {
    GWLogMsg(GWL_Debug, "CompCmd_COMPR::ack_STATUS_COMPR - %i ids", static_cast<int>(cmd->ids.size()));
    if (result.code != GWCmdResult::OK) return complete_(result);
    // The older server's list covers both uses, so each id gets both bits.
    for (int id : cmd->ids) addEncoding(id, RecordEncoding::PLAYOUT | RecordEncoding::RECORD);
    queryNext(result);
}

void CompCmd_COMPR::ack_RecordEncodings(RcCmd_CFG_READ_ITEM* cmd, GWCmdResult& result) {
    if (result.code != GWCmdResult::OK) return complete_(result);
    std::vector<int> ids;
    ParseIdList(ids, cmd->value);
    for (int id : ids) addEncoding(id, RecordEncoding::RECORD);
    // The playback item is read only after the record item succeeds. A failure there skips both
    // the playback list and the detail queries.
    readItem_(kPlaybackZone, kPlaybackEncodings, &CompCmd_COMPR::ack_PlaybackEncodings);
}

void CompCmd_COMPR::ack_PlaybackEncodings(RcCmd_CFG_READ_ITEM* cmd, GWCmdResult& result) {
    if (result.code != GWCmdResult::OK) return complete_(result);
    std::vector<int> ids;
    ParseIdList(ids, cmd->value);
    for (int id : ids) addEncoding(id, RecordEncoding::PLAYOUT);
    queryNext(result);
}

void CompCmd_COMPR::queryNext(GWCmdResult& result) {
    // One query per step: the next one goes out from this one's completion.
    if (index_ >= encodings_.size()) return complete_(result);
    // The command is given a pointer into encodings_, so nothing may append to the vector while
    // the queries run; a reallocation would leave that pointer invalid.
    auto* cmd = new RcCmd_STATUS_COMPR_ID(&encodings_[index_], this);
    cmd->setCallback(MakeCallBack(this, &CompCmd_COMPR::ack_STATUS_COMPR_ID));
    gateway_->getCmdGateway()->SendPkt(cmd);
}

void CompCmd_COMPR::ack_STATUS_COMPR_ID(RcCmd_STATUS_COMPR_ID*, GWCmdResult& result) {
    if (result.code != GWCmdResult::OK) return complete_(result);
    // index_ advances only on success. After the last encoding, queryNext reports this OK result.
    ++index_;
    queryNext(result);
}

void CompCmd_COMPR::complete_(GWCmdResult& result) {
    if (callback_) (*callback_)(this, result);
}
