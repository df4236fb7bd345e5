/*
 * Sends one zone's requests and receives their acknowledgements. Each request is built as a
 * command addressed to the zone's name, given one of this object's ack methods as its callback,
 * and passed to sendCommand, which returns the command id. Track details are gathered by a
 * Comp_Update_Track composite instead of a single command. When updates are turned on, the
 * subscription methods also read the current state so the mirror starts filled. The getters copy
 * mirror fields out.
 */
#include "PlayoutGateway.h"

#include "CmdGateway.h"
#include "Comp_Update_Track.h"
#include "EnumNames.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "ParamHelpers.h"
#include "PlayoutGWCB.h"
#include "RcCmdSimpleCB.h"
#include "RcCmd_PLAY_LEVEL.h"
#include "RcCmd_PLAY_SKIP.h"
#include "RcCmd_SELECT_ID.h"
#include "RcCmd_SELECT_SKIPorNUM.h"
#include "RcCmd_SELECT_SOURCE.h"
#include "RcCmd_SELECT_TRACK.h"
#include "RcCmd_STATUS_MODE.h"
#include "RcCmd_STATUS_PLAY_FLAG.h"
#include "RcCmd_STATUS_PLAY_LEVEL.h"
#include "RcCmd_STATUS_POS.h"
#include "RcCmd_STATUS_SOURCE.h"
#include "RcCmd_STATUS_UNDERRUN.h"
#include "RcKeywords.h"
#include "SendCommand.h"

using namespace RcKeywords;

PlayoutGateway::PlayoutGateway(GatewayBase* gateway, const std::string& name, int index)
    : gateway_(gateway), name_(name), index_(index) {}

template <typename Cmd>
int PlayoutGateway::send_(Cmd* cmd, void (PlayoutGateway::*ack)(Cmd*, GWCmdResult&), bool withId) {
    // All sends pass through here. withId false sends without a new command id, as the internal
    // state reads do.
    return sendCommand(gateway_, this, cmd, ack, withId);
}

int PlayoutGateway::sendSimple_(const char* word, void (PlayoutGateway::*ack)(RcCmdSimpleCB*, GWCmdResult&)) {
    // A request made of one word addressed to the zone, such as PLAY, STOP or PAUSE.
    return send_(new RcCmdSimpleCB(word, name_, false), ack);
}

// ---- actions

int PlayoutGateway::play_start() {
    // Rewinds only when the zone stopped at the end and the rewind mode is on play. The rewind
    // request is sent before PLAY.
    if (playState_ == PRS_StoppedAtEnd && rewindMode_ == RCGW_REWIND_ON_PLAY) {
        switch (sourceType_) {
            case MST_NONE:
                GWLogMsg(GWL_Warn,
                         "PlayoutGateway::play_start : Nothing selected, attempting album rewind command!");
                // With nothing selected, it still tries the track database rewind.
                [[fallthrough]];
            case MST_TRACKDB:
                GWLogMsg(GWL_Debug, "PlayoutGateway::play_start : sending trackdb album rewind command");
                // Reselects the container id held in the mirror's track data, without playing;
                // trackInSet 0 names no track within it.
                select_id(static_cast<uint32_t>(tdata_.PID), false, 0);
                break;
            case MST_CD:
                GWLogMsg(GWL_Debug, "PlayoutGateway::play_start : sending CD rewind command");
                // Selects track number 1 on the current CD source without playing; container by 0
                // means no container is chosen.
                select_source(sourceType_, sourceInfo_, SLK_MEDIA, 0, 0, SB_NUM, 1, false);
                break;
            // Other source types get no rewind.
            default:
                break;
        }
    }
    const int id = sendSimple_(kw_PLAY, &PlayoutGateway::ack_PLAY);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: play_start - sent play command");
    // The id returned is the PLAY request's, never the rewind's.
    return id;
}

int PlayoutGateway::play_skip(int n, bool relative) {
    const int id = send_(new RcCmd_PLAY_SKIP(name_, n, relative), &PlayoutGateway::ack_PLAY_SKIP);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: play_skip - sent skip %i rel %i", n, relative ? 1 : 0);
    return id;
}

int PlayoutGateway::play_stop() {
    const int id = sendSimple_(kw_STOP, &PlayoutGateway::ack_STOP);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: play_stop - sent stop command");
    return id;
}

int PlayoutGateway::play_pause() {
    const int id = sendSimple_(kw_PAUSE, &PlayoutGateway::ack_PAUSE);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: play_pause - sent pause command");
    return id;
}

int PlayoutGateway::flag_(const char* which, bool on,
                          void (PlayoutGateway::*ack)(RcCmdSimpleCB*, GWCmdResult&)) {
    // Builds PLAY FLAG followed by the flag word with its on or off value.
    auto* cmd = new RcCmdSimpleCB(kw_PLAY, name_, false);
    cmd->getPacket().AddParam(kw_FLAG, "");
    cmd->getPacket().AddParam(which, onOffWord(on));
    return send_(cmd, ack);
}

int PlayoutGateway::play_repeat(bool on) {
    const int id = flag_(kw_REPEAT, on, &PlayoutGateway::ack_REPEAT);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: play_repeat - sent repeat %i command", on ? 1 : 0);
    return id;
}

int PlayoutGateway::play_random(bool on) {
    const int id = flag_(kw_RANDOM, on, &PlayoutGateway::ack_RANDOM);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: play_random - sent random %i command", on ? 1 : 0);
    return id;
}

int PlayoutGateway::play_level(int levelChange, int level, int balanceChange, int balance, int muteChange,
                               bool mute) {
    const int id =
        send_(new RcCmd_PLAY_LEVEL(name_, levelChange, level, balanceChange, balance, muteChange, mute),
              &PlayoutGateway::ack_PLAY_LEVEL);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: sent play_level command");
    return id;
}

// ---- selections

int PlayoutGateway::select_track(int n) {
    // select_track passes NUM and skip_track passes SKIP; both answer to ack_SELECT_TRACK.
    const int id = send_(new RcCmd_SELECT_TRACK(name_, kw_NUM, n), &PlayoutGateway::ack_SELECT_TRACK);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: sent select_track command");
    return id;
}

int PlayoutGateway::skip_track(int n) {
    const int id = send_(new RcCmd_SELECT_TRACK(name_, kw_SKIP, n), &PlayoutGateway::ack_SELECT_TRACK);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: sent skip_track command");
    return id;
}

int PlayoutGateway::select_media(int n, int flags) {
    const int id = send_(new RcCmd_SELECT_SKIPorNUM(name_, kw_MEDIA, kw_NUM, n, flags),
                         &PlayoutGateway::ack_SELECT_MEDIA);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: sent select_media command");
    return id;
}

int PlayoutGateway::skip_media(int n, int flags) {
    const int id = send_(new RcCmd_SELECT_SKIPorNUM(name_, kw_MEDIA, kw_SKIP, n, flags),
                         &PlayoutGateway::ack_SKIP_MEDIA);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: sent skip_media command");
    return id;
}

int PlayoutGateway::skip_container(int kind, int n, int flags) {
    // An unknown kind gives a null name and is sent as an empty word.
    const char* word = EnumToName(RcEnumNames::SelectListKinds, kind);
    const int id = send_(new RcCmd_SELECT_SKIPorNUM(name_, word ? word : "", kw_SKIP, n, flags),
                         &PlayoutGateway::ack_SKIP_CONTAINER);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: sent skip_container command");
    return id;
}

int PlayoutGateway::select_source(int sourceType, const std::string& info, int containerKind, int containerBy,
                                  int containerValue, int trackBy, int trackValue, bool play) {
    auto* cmd = new RcCmd_SELECT_SOURCE(name_, sourceType, info, containerKind, containerBy, containerValue,
                                        trackBy, trackValue, play, nullptr);
    const int id = send_(cmd, &PlayoutGateway::ack_SELECT_SOURCE);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: sent select_source command");
    return id;
}

int PlayoutGateway::select_id(uint32_t itemId, bool play, int trackInSet) {
    const int id =
        send_(new RcCmd_SELECT_ID(name_, itemId, play, trackInSet, nullptr), &PlayoutGateway::ack_SELECT_ID);
    GWLogMsg(GWL_Debug, "PlayoutGateway :: sent select_id command");
    return id;
}

// ---- polls

int PlayoutGateway::poll_underrun() {
    const int id = send_(new RcCmd_STATUS_UNDERRUN(name_), &PlayoutGateway::ack_STATUS_UNDERRUN);
    GWLogMsg(GWL_Debug, "PlayoutGateway:: STATUS UNDERRUN sent");
    return id;
}

int PlayoutGateway::poll_play_flag() {
    return send_(new RcCmd_STATUS_PLAY_FLAG(name_), &PlayoutGateway::ack_STATUS_PLAY_FLAG);
}

int PlayoutGateway::poll_play_level() {
    return send_(new RcCmd_STATUS_PLAY_LEVEL(name_), &PlayoutGateway::ack_STATUS_PLAY_LEVEL);
}

int PlayoutGateway::poll_source() {
    return send_(new RcCmd_STATUS_SOURCE(name_), &PlayoutGateway::ack_STATUS_SOURCE);
}

int PlayoutGateway::poll_mode() {
    return send_(new RcCmd_STATUS_MODE(name_), &PlayoutGateway::ack_STATUS_MODE);
}

int PlayoutGateway::poll_pos() {
    return send_(new RcCmd_STATUS_POS(name_), &PlayoutGateway::ack_STATUS_POS);
}

int PlayoutGateway::poll_track() {
    // The composite is not one command, so it draws an id from the dispatcher and stores it with
    // setId. The id returned here can then be read back from the composite when it calls back.
    auto* comp = new Comp_Update_Track(gateway_, name_, nullptr);
    const int id = gateway_->getCmdGateway()->nextCmdId();
    comp->setId(id);
    // Set before start, because replies can complete the composite before start returns.
    comp->setCallback(MakeCallBack(this, &PlayoutGateway::ack_poll_track));
    comp->start();  // from here on the composite belongs to its commands
    return id;
}

void PlayoutGateway::update_track(const TrackData* initial) {
    auto* comp = new Comp_Update_Track(gateway_, name_, initial);
    // Takes no command id; its result is handled by ack_Comp_Update.
    comp->setCallback(MakeCallBack(this, &PlayoutGateway::ack_Comp_Update));
    comp->start();
}

// ---- subscriptions

int PlayoutGateway::subscribe_(RcCmdSimpleCB* cmd) {
    return send_(cmd, &PlayoutGateway::ack_UPDATES);
}

int PlayoutGateway::set_updates(bool on) {
    auto* cmd = new RcCmdSimpleCB(kw_STATUS, name_, true);  // persistent
    Packet& p = cmd->getPacket();
    p.AddParam(kw_UPDATE, "");
    p.AddParam(kw_EVERY, on ? "50" : "0");
    p.AddParam(kw_TRACK, onOffWord(on));
    p.AddParam(kw_MODE, onOffWord(on));
    const int id = subscribe_(cmd);
    // Turning on also reads the current track, mode and position, so the mirror holds values
    // before the first UPDATE. These reads take no command id and answer to the ack_internal_
    // methods. Here they follow the subscription, while the other subscriptions read first.
    if (on) {
        update_track(nullptr);
        send_(new RcCmd_STATUS_MODE(name_), &PlayoutGateway::ack_internal_STATUS_MODE, false);
        send_(new RcCmd_STATUS_POS(name_), &PlayoutGateway::ack_internal_STATUS_POS, false);
    }
    GWLogMsg(GWL_Debug, "PlayoutGateway:: STATUS UPDATE %i sent", on ? 1 : 0);
    // The returned id is the subscription's, not that of any state read.
    return id;
}

int PlayoutGateway::set_updates_source(bool on) {
    // When on, the current source is read first, without a command id, and its reply goes to
    // ack_internal_STATUS_SOURCE.
    if (on) {
        send_(new RcCmd_STATUS_SOURCE(name_), &PlayoutGateway::ack_internal_STATUS_SOURCE, false);
        GWLogMsg(GWL_Debug, "PlayoutGateway : STATUS SOURCE sent");
    }
    auto* cmd = new RcCmdSimpleCB(kw_STATUS, name_, false);
    cmd->getPacket().AddParam(kw_UPDATE, "");
    cmd->getPacket().AddParam(kw_SOURCE, onOffWord(on));
    const int id = subscribe_(cmd);
    GWLogMsg(GWL_Debug, "PlayoutGateway:: STATUS UPDATE SOURCE %s sent", onOffWord(on));
    return id;
}

int PlayoutGateway::set_updates_play_flag(bool on) {
    // When on, the current random and repeat flags are read first, as with the source.
    if (on) {
        send_(new RcCmd_STATUS_PLAY_FLAG(name_), &PlayoutGateway::ack_internal_STATUS_PLAY_FLAG, false);
        GWLogMsg(GWL_Debug, "PlayoutGateway:: STATUS PLAY FLAG sent");
    }
    auto* cmd = new RcCmdSimpleCB(kw_STATUS, name_, false);
    cmd->getPacket().AddParam(kw_UPDATE, "");
    cmd->getPacket().AddParam(kw_PLAY, "");
    cmd->getPacket().AddParam(kw_FLAG, onOffWord(on));
    const int id = subscribe_(cmd);
    GWLogMsg(GWL_Debug, "PlayoutGateway:: STATUS UPDATE PLAY FLAG %i sent", on ? 1 : 0);
    return id;
}

int PlayoutGateway::set_updates_play_level(bool on) {
    // When on, the current level, balance, mute and fixed flag are read first.
    if (on) {
        send_(new RcCmd_STATUS_PLAY_LEVEL(name_), &PlayoutGateway::ack_internal_STATUS_PLAY_LEVEL, false);
        GWLogMsg(GWL_Debug, "PlayoutGateway:: STATUS PLAY LEVEL send");
    }
    auto* cmd = new RcCmdSimpleCB(kw_STATUS, name_, false);
    cmd->getPacket().AddParam(kw_UPDATE, "");
    cmd->getPacket().AddParam(kw_PLAY, "");
    cmd->getPacket().AddParam(kw_LEVEL, onOffWord(on));
    const int id = subscribe_(cmd);
    GWLogMsg(GWL_Debug, "PlayoutGateway:: STATUS UPDATE PLAY LEVEL %s sent", onOffWord(on));
    return id;
}

int PlayoutGateway::set_updates_underrun(bool on) {
    // Underrun has no initial read; only the subscription is sent.
    auto* cmd = new RcCmdSimpleCB(kw_STATUS, name_, false);
    cmd->getPacket().AddParam(kw_UPDATE, "");
    cmd->getPacket().AddParam(kw_UNDERRUN, onOffWord(on));
    const int id = subscribe_(cmd);
    GWLogMsg(GWL_SockPkt, "PlayoutGateway:: STATUS UNDERRUN %i sent", on ? 1 : 0);
    return id;
}

// ---- getters

bool PlayoutGateway::get_position(int& msecs, ACE_Time_Value& when) const {
    // Always returns true; when is the time value stored with msecs.
    msecs = positionMs_;
    when = positionTime_;
    return true;
}

void PlayoutGateway::get_level(int& level, int& balance, bool& mute) const {
    level = level_;
    balance = balance_;
    mute = mute_;
}

void PlayoutGateway::get_source(int& type, std::string& source) const {
    type = sourceType_;
    source = sourceInfo_;
}

void PlayoutGateway::set_track_text(const std::string& name, const std::string& artist,
                                    const std::string& albumName) {
    // The whole track data is reset first, so only these three texts are set afterwards and every
    // other field holds what reset leaves.
    tdata_.reset();
    tdata_.TName = name;
    tdata_.TArtist = artist;
    tdata_.MName = albumName;
}
