/*
 * Handles one CD drive of a server. Requests (record, stop, eject, update subscriptions, status,
 * CD data, encodings) are built here and handed to sendCommand or to a composite. Their
 * completions come back on the receive thread through the ack_ methods, which pass results to the
 * listener. Unsolicited updates enter through HandleUpdate, which routes by code and checks the
 * drive id. contents_, recordState_ and progress_ are shared between requests and updates, and
 * every listener call is skipped while listener_ is null.
 */
#include "RecordGateway.h"

#include "BrowseGateway.h"
#include "CmdGateway.h"
#include "CompCmd_CD_Data.h"
#include "CompCmd_COMPR.h"
#include "CompCmd_UPDATES_CD.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "Packet.h"
#include "ParamHelpers.h"
#include "RcCmdSimpleCB.h"
#include "RcCmd_RECORD_CD.h"
#include "RcCmd_STATUS_CD.h"
#include "RcCmd_STATUS_CD_RECORD.h"
#include "RcKeywords.h"
#include "RcText.h"
#include "RcVersion.h"
#include "RecordGWCB.h"
#include "SendCommand.h"
#include "TrackDBUpdate.h"
#include "UpdateCodes.h"

using namespace RcKeywords;

namespace {

// The first server version that takes the per-drive CD update subscription and the encoding settings.
const RcVersion kVersion103(1, 3);

// Gives a composite its id and owner's completion and starts it; returns the id.
template <typename Comp>
int startComposite(Comp* comp, int id, RecordGateway* owner,
                   void (RecordGateway::*ack)(Comp*, GWCmdResult&)) {
    GW_refct hold(comp);  // keeps the composite while it sends; its commands hold it afterwards
    // Id and callback go in before Send, as the composite's header requires, because its
    // completion runs on the receive thread.
    comp->setId(id);
    comp->setCallback(MakeCallBack(owner, ack));
    comp->Send();
    return id;
}
}  // namespace

RecordGateway::RecordGateway(GatewayBase* gateway, int drive) : gateway_(gateway), drive_(drive) {}

bool RecordGateway::get_user(GWDest& user, int& driveState) const {
    user = contents_.user;
    driveState = contents_.driveState;
    // Always returns true. Before any enquiry reply, and while one is pending, this gives a
    // not-set user and CD_IDLE.
    return true;
}

// ---- requests

int RecordGateway::record_start(const std::vector<bool>& tracks, int compr) {
    return startRecording_(new RcCmd_RECORD_CD(drive_, tracks, compr));
}

int RecordGateway::record_start(int first, int last, int compr) {
    return startRecording_(new RcCmd_RECORD_CD(drive_, first, last, compr));
}

int RecordGateway::startRecording_(RcCmd_RECORD_CD* cmd) {
    // progress_ is reset before sending, so it holds no values from an earlier recording until the
    // first record update fills it.
    progress_ = RecordProgress();
    const int id = sendCommand(gateway_, this, cmd, &RecordGateway::ack_RECORD_CD);
    GWLogMsg(GWL_Debug, "RecordGateway :: record_start - sent record command");
    return id;
}

RcCmdSimpleCB* RecordGateway::recordCmd_(const char* word) {
    // The shared builder for RECORD <CD>drive<word>; the callers send it and pick the completion.
    auto* cmd = new RcCmdSimpleCB(kw_RECORD, ServerDestId, false);
    cmd->getPacket().AddParam(kw_CD, drive_);
    cmd->getPacket().AddParam(word, "");
    return cmd;
}

int RecordGateway::record_stop() {
    RcCmdSimpleCB* cmd = recordCmd_(kw_ABORT);
    const int id = sendCommand(gateway_, this, cmd, &RecordGateway::ack_record_stop);
    GWLogMsg(GWL_Debug, "RecordGateway :: record_stop - sent abort command");
    return id;
}

int RecordGateway::eject_cd(bool open, bool toggle) {
    // toggle wins over open: open and toggle both true send TOGGLE, and both false send CLOSE.
    const char* word = toggle ? kw_TOGGLE : open ? kw_OPEN : kw_CLOSE;
    RcCmdSimpleCB* cmd = recordCmd_(word);
    const int id = sendCommand(gateway_, this, cmd, &RecordGateway::ack_eject);
    GWLogMsg(GWL_Debug, "RecordGateway::eject_cd - send CD %s", word);
    return id;
}

int RecordGateway::set_updates_cd(bool on, bool forceOld) {
    // The id is taken before the version choice so that both paths report under it: the single
    // command in the new path, the composite in the old one.
    const int id = gateway_->getCmdGateway()->nextCmdId();
    // The single per-drive command is used only when forceOld is false and the server is at 1.03
    // or newer; otherwise the two-request composite is sent.
    if (!forceOld && !(gateway_->serverVersion() < kVersion103)) {
        auto* cmd = new RcCmdSimpleCB(kw_STATUS, ServerDestId, false);
        cmd->getPacket().AddParam(kw_UPDATE, "");
        cmd->getPacket().AddParam(kw_CD, drive_);
        cmd->getPacket().AddParam(kw_SET, onOffWord(on));
        cmd->setId(id);
        sendCommand(gateway_, this, cmd, &RecordGateway::ack_UPDATES_CD_TYPE, false);
        GWLogMsg(GWL_Debug, "RecordGateway::set_updates_cd - sent >= 1.03 cd state update onoff %s",
                 onOffWord(on));
        return id;
    }
    // The composite reports once, through ack_UPDATES_CD, under the id taken above.
    startComposite(new CompCmd_UPDATES_CD(gateway_, on), id, this, &RecordGateway::ack_UPDATES_CD);
    GWLogMsg(GWL_Debug, "RecordGateway::set_updates_cd - sent pre 1.03 cCompCmd_UPDATES_CD onoff %s",
             onOffWord(on));
    return id;
}

int RecordGateway::set_updates(bool on) {
    auto* cmd = new RcCmdSimpleCB(kw_STATUS, ServerDestId, false);
    cmd->getPacket().AddParam(kw_UPDATE, "");
    // drive_ is not sent in this subscription, unlike the per-drive requests; CD carries an empty
    // value.
    cmd->getPacket().AddParam(kw_CD, "");
    cmd->getPacket().AddParam(kw_RECORD, onOffWord(on));
    cmd->getPacket().AddParam(kw_EVERY, on ? 50 : 0);
    const int id = sendCommand(gateway_, this, cmd, &RecordGateway::ack_UPDATES_RECORD);
    GWLogMsg(GWL_Debug, "RecordGateway::set_updates - sent UPDATE CD RECORD %s", onOffWord(on));
    return id;
}

void RecordGateway::enquire_CD() {
    // Until the reply arrives, contents_ holds defaults with type CD_PENDING.
    contents_ = DriveContents();
    contents_.type = CD_PENDING;
    auto* cmd = new RcCmd_STATUS_CD(drive_);
    // No id is returned; the reply goes only to ack_STATUS_CD, which reports through
    // reportContents_.
    sendCommand(gateway_, this, cmd, &RecordGateway::ack_STATUS_CD, false);
    GWLogMsg(GWL_Debug, "RecordGateway::enquire_CD - sent status command");
}

void RecordGateway::record_status() {
    auto* cmd = new RcCmd_STATUS_CD_RECORD(drive_);
    sendCommand(gateway_, this, cmd, &RecordGateway::ack_STATUS_CD_RECORD, false);
    GWLogMsg(GWL_Debug, "RecordGateway::record_status - sent status command");
}

int RecordGateway::get_cddata(bool withTracks) {
    const int id = startComposite(new CompCmd_CD_Data(gateway_, drive_, withTracks),
                                  gateway_->getCmdGateway()->nextCmdId(), this, &RecordGateway::ack_CD_Data);
    GWLogMsg(GWL_Debug, "RecordGateway::get_cddata - sent CompCmd");
    return id;
}

int RecordGateway::get_encodings() {
    const int id = startComposite(new CompCmd_COMPR(gateway_, gateway_->serverVersion() < kVersion103),
                                  gateway_->getCmdGateway()->nextCmdId(), this, &RecordGateway::ack_COMPR);
    GWLogMsg(GWL_Debug, "RecordGateway::get_encodings - sent CompCmd");
    return id;
}

// ---- completions

void RecordGateway::ack_RECORD_CD(RcCmd_RECORD_CD* cmd, GWCmdResult& result) {
    // total, failed and left hold the values from an accepted OK reply, or 0 when the handler did
    // not read one.
    if (listener_)
        listener_->RGCB_ack_record_cd(cmd->id(), drive_, result, cmd->total, cmd->failed, cmd->left);
}

void RecordGateway::ack_record_stop(RcCmdSimpleCB* cmd, GWCmdResult& result) {
    if (listener_) listener_->RGCB_ack_record_stop(cmd->id(), drive_, result);
}

void RecordGateway::ack_eject(RcCmdSimpleCB* cmd, GWCmdResult& result) {
    if (listener_) listener_->RGCB_ack_eject(cmd->id(), drive_, result);
}

void RecordGateway::ack_UPDATES_CD_TYPE(RcCmdSimpleCB* cmd, GWCmdResult& result) {
    if (listener_) listener_->RGCB_ack_updates_cd(cmd->id(), drive_, result);
    // An OK result starts enquire_CD, whose reply reports the full contents with CHANGED_ALL.
    if (result.code == GWCmdResult::OK) enquire_CD();
    GWLogMsg(GWL_Debug, "RecordGateway::ack_UPDATES_CD_TYPE - got result %s", result.toString().c_str());
}

void RecordGateway::ack_UPDATES_CD(CompCmd_UPDATES_CD* comp, GWCmdResult& result) {
    if (listener_) listener_->RGCB_ack_updates_cd(comp->id(), drive_, result);
    // Here the enquiry follows only when the subscription was turned on and succeeded.
    if (comp->on() && result.code == GWCmdResult::OK) enquire_CD();
    GWLogMsg(GWL_Debug, "RecordGateway::ack_UPDATES_CD - got result %s", result.toString().c_str());
}

void RecordGateway::ack_UPDATES_RECORD(RcCmdSimpleCB* cmd, GWCmdResult& result) {
    if (listener_) listener_->RGCB_ack_updates_record(cmd->id(), drive_, result);
    // An OK result queries the record state, so recordState_ and the listener catch up through
    // setRecordState_.
    if (result.code == GWCmdResult::OK) record_status();
    GWLogMsg(GWL_Debug, "RecordGateway::ack_UPDATES_RECORD - got result %s", result.toString().c_str());
}

void RecordGateway::ack_STATUS_CD(RcCmd_STATUS_CD* cmd, GWCmdResult&) {
    // The result code is not checked; the command's contents, filled or default, replace
    // contents_.
    contents_ = cmd->contents;
    GWLogMsg(GWL_Debug, "ack_STATUS_CD - drivecontents %s",
             toString(static_cast<CDMediaType>(contents_.type)).c_str());
    // CHANGED_ALL because every field was replaced at once.
    reportContents_(RecordGWCB::CHANGED_ALL);
}

void RecordGateway::ack_STATUS_CD_RECORD(RcCmd_STATUS_CD_RECORD* cmd, GWCmdResult&) {
    // recording false maps to CD_STOPPED; setRecordState_ stays silent when the state is
    // unchanged.
    setRecordState_(cmd->recording ? CD_RECORDING : CD_STOPPED);
}

void RecordGateway::ack_CD_Data(CompCmd_CD_Data* comp, GWCmdResult& result) {
    if (listener_)
        listener_->RGCB_ack_cd_data(comp->id(), drive_, result, comp->mediaKnown(), comp->mediaId(),
                                    comp->data());
}

void RecordGateway::ack_COMPR(CompCmd_COMPR* comp, GWCmdResult& result) {
    if (listener_) listener_->RGCB_ack_encodings(comp->id(), drive_, result, comp->encodings());
}

void RecordGateway::reportContents_(int changeFlags) {
    if (!listener_) return;
    // Both listener calls run on every report, RGCB_cd_changed first, even when only the user or
    // the state changed.
    listener_->RGCB_cd_changed(drive_, contents_.type, contents_.mediaId);
    listener_->RGCB_cd_info(drive_, changeFlags, contents_.type, contents_.mediaId, contents_.user,
                            contents_.driveState);
}

void RecordGateway::setRecordState_(int state) {
    // A repeated state is dropped, so the listener hears only transitions.
    if (state == recordState_) return;
    recordState_ = state;
    if (listener_) listener_->RGCB_record_state(drive_, recordState_);
}

// ---- updates

bool RecordGateway::HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t,
                                 intptr_t, intptr_t) {
    // v1 to v3 carry mode, drive id and a sub-value. For UPD_TRACKDB, v2 and v3 are instead read
    // as media and track ids, unsigned.
    const int mode = static_cast<int>(v1), id = static_cast<int>(v2), un = static_cast<int>(v3);
    GWLogMsg(GWL_Debug, "RecordGateway::HandleUpdate cmd %i mode %i id %i un %i", code, mode, id, un);
    bool (RecordGateway::*handler)(Packet&, int, int) = nullptr;
    switch (code) {
        case UPD_TRACKDB:
            // Track-database updates return before the drive-id check, so they are accepted
            // whatever id they carry.
            return HandleUpdate_Trackdb(pkt, mode, static_cast<uint32_t>(v2), static_cast<uint32_t>(v3));
        case UPD_CD_TRAY:
            handler = &RecordGateway::HandleUpdate_Tray;
            break;
        case UPD_CD_MEDIA:
            handler = &RecordGateway::HandleUpdate_Media;
            break;
        case UPD_CD_RECORD:
            handler = &RecordGateway::HandleUpdate_Record;
            break;
        case UPD_CD_NONE:
            handler = &RecordGateway::HandleUpdate_None;
            break;
        case UPD_CD_TYPE:
            handler = &RecordGateway::HandleUpdate_Type;
            break;
        default:
            GWLogMsg(GWL_Warn, "RecordGateway::HandleUpdate - cmd %i != UPDATE_CD_xxx", code);
            return false;
    }
    // Checked after the code switch, so an unknown code is logged as such rather than as an id
    // mismatch.
    if (id != drive_) {
        GWLogMsg(GWL_Warn, "RecordGateway::HandleUpdate - id %i != id_ %i", id, drive_);
        return false;
    }
    return (this->*handler)(pkt, mode, un);
}

void RecordGateway::discGone_() {
    // The listener hears only when the drive had a disc, so a repeated open or NONE reports once.
    // A drive still CD_PENDING counts as having a disc.
    const bool hadDisc = contents_.type != CD_NONE;
    contents_ = DriveContents();
    if (hadDisc) reportContents_(RecordGWCB::CHANGED_TYPE);
}

bool RecordGateway::HandleUpdate_Tray(Packet&, int mode, int un) {
    // Mode 0 clears the disc and reports it; mode 1 only logs. Any other mode fails the update.
    if (mode == 0) {
        discGone_();
        GWLogMsg(GWL_Debug, "RecordGateway::HandleUpdate_Tray - open");
        return true;
    }
    if (mode == 1) {
        GWLogMsg(GWL_Debug, "RecordGateway::HandleUpdate_Tray - close");
        return true;
    }
    GWLogMsg(GWL_Warn, "RecordGateway::HandleUpdate_Tray - unknown un %i", un);
    return false;
}

bool RecordGateway::HandleUpdate_Media(Packet&, int, int) {
    // The update carries no contents itself; the enquiry's reply reports them.
    enquire_CD();
    return true;
}

bool RecordGateway::HandleUpdate_None(Packet&, int, int) {
    discGone_();
    GWLogMsg(GWL_Debug, "RecordGateway::HandleUpdate_None");
    return true;
}

bool RecordGateway::HandleUpdate_Type(Packet& pkt, int, int) {
    // The old copy is kept to compute the change flags. contents_ is then rebuilt from this update
    // alone, so any field not in it goes back to its default.
    const DriveContents old = contents_;
    contents_ = DriveContents();
    // Parameters are read from position 2 on; TYPE is read here because readParam does not handle
    // it.
    forEachParam(pkt, 2, [&](int, const std::string& tag, const std::string& value) {
        if (tag == kw_TYPE) {
            contents_.type = DriveContents::typeFromText(value);
        } else {
            contents_.readParam(tag, value);
        }
    });
    int flags = 0;
    // Example: same type, media id 5 to 7, same user and state gives CHANGED_TYPE (1); adding a
    // new user and state gives 7.
    if (contents_.type != old.type || contents_.mediaId != old.mediaId) flags |= RecordGWCB::CHANGED_TYPE;
    if (contents_.user != old.user) flags |= RecordGWCB::CHANGED_USER;
    if (contents_.driveState != old.driveState) flags |= RecordGWCB::CHANGED_STATE;
    // An update that changes nothing reports nothing.
    if (flags != 0) reportContents_(flags);
    GWLogMsg(GWL_Debug, "RecordGateway::HandleUpdate_Type changeflags 0x%x", static_cast<unsigned>(flags));
    return true;
}

bool RecordGateway::HandleUpdate_Record(Packet& pkt, int mode, int un) {
    GWLogMsg(GWL_Debug, "RecordGateway::HandleUpdate_Record mode %i un %i", mode, un);
    if (mode == 0) {
        setRecordState_(CD_STOPPED);
    } else if (mode == 1) {
        setRecordState_(CD_RECORDING);
    } else {
        GWLogMsg(GWL_Warn, "RecordGateway::HandleUpdate_Record - unknown un %i", un);
    }
    // Only mode 1 carries progress; other modes return after any state change.
    if (mode != 1) return true;
    // A malformed progress packet fails the update, but the switch to CD_RECORDING has already
    // been reported.
    if (!readProgress_(pkt)) return false;
    if (listener_) listener_->RGCB_record_progress(drive_, progress_);
    return true;
}

bool RecordGateway::readProgress_(Packet& pkt) {
    // One chain of tag checks in fixed positions: after the first mismatch every value reads as 0.
    bool ok = true;
    int i = 1;
    // Fixed positions: CD 1, RECORD 2, LEFT 3, TRACK 4, INDEX 5, ID 6, TIME 7, LEFT 8, NUM 9,
    // TOTAL 10, MEDIA 11, ID 12, TIME 13, LEFT 14. After a full read, i is 15.
    pkt.GetParamValueIfTag(kw_CD, i++, &ok);
    pkt.GetParamValueIfTag(kw_RECORD, i++, &ok);
    progress_.rtleft = pkt.GetParamIntIfTag(kw_LEFT, i++, &ok);
    pkt.GetParamValueIfTag(kw_TRACK, i++, &ok);
    progress_.trindex = pkt.GetParamIntIfTag(kw_INDEX, i++, &ok);
    progress_.trid = pkt.GetParamU32IfTag(kw_ID, i++, &ok);
    progress_.ttime = pkt.GetParamIntIfTag(kw_TIME, i++, &ok);
    progress_.tleft = pkt.GetParamIntIfTag(kw_LEFT, i++, &ok);
    progress_.tnum = pkt.GetParamIntIfTag(kw_NUM, i++, &ok);
    progress_.ttotal = pkt.GetParamIntIfTag(kw_TOTAL, i++, &ok);
    pkt.GetParamValueIfTag(kw_MEDIA, i++, &ok);
    const uint32_t mediaId = pkt.GetParamU32IfTag(kw_ID, i++, &ok);
    // The media id is only compared, never stored; a mismatch is logged and the progress is still
    // accepted.
    if (ok && mediaId != contents_.mediaId)
        GWLogMsg(GWL_Warn, "RecordGateway::HandleUpdate_Recordstored muid %u != UPDATE muid %u",
                 contents_.mediaId, mediaId);
    progress_.mtime = pkt.GetParamIntIfTag(kw_TIME, i++, &ok);
    progress_.mleft = pkt.GetParamIntIfTag(kw_LEFT, i++, &ok);
    if (!ok) GWLogMsg(GWL_Warn, "RecordGateway::HandleUpdate_Record parse failed param %i <CD>nn<RECORD>", i);
    return ok;
}

bool RecordGateway::HandleUpdate_Trackdb(Packet& pkt, int mode, uint32_t mediaId, uint32_t trackId) {
    TrackDBUpdate update;
    BrowseGateway::parseTrackDBUpdateItems(pkt, mode, mediaId, trackId, update);
    GWLogMsg(GWL_Debug, "RecordGateway :: HandleUpdate_Trackdb update %s", toString(update).c_str());
    // Media-mode updates are parsed and logged but never reach the listener.
    if (mode == TDBU_MEDIA) return true;
    // Every other mode must lie between TDBU_RECORD and TDBU_RESET inclusive, or the update fails.
    if (mode < TDBU_RECORD || mode > TDBU_RESET) {
        GWLogMsg(GWL_Warn, "RecordGateway :: HandleUpdate_Trackdb error - unknown mode %i", mode);
        return false;
    }
    if (listener_) listener_->RGCB_trackdb_update(drive_, update);
    return true;
}
