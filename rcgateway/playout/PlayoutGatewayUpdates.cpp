// PlayoutGateway's mirror: the zone's updates, the replies to its requests and what they tell the
// listener. The senders are in PlayoutGateway.cpp.
#include <climits>

#include "Comp_Update_Track.h"
#include "EnumNames.h"
#include "GWLog.h"
#include "Packet.h"
#include "ParamHelpers.h"
#include "PlayoutGWCB.h"
#include "PlayoutGateway.h"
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
#include "RcText.h"
#include "RcTime.h"
#include "UpdateCodes.h"

using namespace RcKeywords;

// ---- updates

bool PlayoutGateway::HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t,
                                  intptr_t, intptr_t) {
    // Dispatches on the update code. v1 to v3 carry values that depend on the code, and the last
    // three arguments are unused. Only the underrun branch can return false; every other code,
    // known or not, is accepted.
    switch (code) {
        case UPD_MODE:
            // For a mode update, v1 is the mode index, v2 the track id and v3 the position in
            // whole seconds. Milliseconds and track numbers come from the packet's parameters.
            return HandleUpdate_Mode(pkt, static_cast<int>(v1), static_cast<int>(v2),
                                     static_cast<int64_t>(v3));
        case UPD_UNSET:
            // mayRewind is false here, so an unset state never selects track 1.
            setPlayState_(PRS_Unset, false);
            return true;
        case UPD_PLAY_FLAG:
            // v2 is random and v3 is repeat; any non-zero value counts as on, and v1 is ignored.
            setFlags_(v2 != 0, v3 != 0);
            return true;
        case UPD_PLAY_LEVELS:
            // v2 is the level and v1 the balance. v3 packs mute in bit 0 and fixed in bit 1, so v3
            // = 3 sets both and v3 = 2 sets only fixed.
            setLevels_(static_cast<int>(v2), static_cast<int>(v1), (v3 & 1) != 0, (v3 & 2) != 0);
            return true;
        case UPD_SOURCE:
            return HandleUpdate_Source(pkt);
        case UPD_UNDERRUN:
            return HandleUpdate_Underrun(pkt);
        default:  // ERROR among them: accepted, nothing changes
            return true;
    }
}

// One mode update drives three steps in a set order: the position is stored and reported, then the
// track-data check runs, then the play state is set.
bool PlayoutGateway::HandleUpdate_Mode(Packet& pkt, int mode, int trackId, int64_t seconds) {
    int msecs = 0, num = 0, orig = 0;
    bool done = false;
    // Parameters are read from index 2 on. ID and POS are passed over silently, and any other
    // unknown tag is only logged.
    forEachParam(pkt, 2, [&](int, const std::string& tag, const std::string& value) {
        if (tag == kw_MSECS)
            msecs = rcAtoi(value);
        else if (tag == kw_NUM)
            num = rcAtoi(value);
        else if (tag == kw_ORIG)
            orig = rcAtoi(value);
        else if (tag == kw_DONE)
            done = true;
        else if (tag != kw_ID && tag != kw_POS)
            GWLogMsg(GWL_Debug, "PlayoutGateway::HandleUpdate - unexpected parameter %s argument %s",
                     tag.c_str(), value.c_str());
    });
    // Example: seconds 65 with MSECS 250 gives 65250 ms, which setPosition_ then clamps into int
    // range.
    setPosition_(seconds * 1000 + msecs);
    if (listener_) listener_->PGCB_position(index_, positionMs_);

    currentTrack_ = trackId;
    // A different track id always counts as a change. NUM and ORIG count only when reported
    // (non-zero) and different from the cached track data.
    const bool changed =
        trackId != tdata_.TID || (num != 0 && num != tdata_.TPNum) || (orig != 0 && orig != tdata_.TOrigNum);
    // Track data is refreshed through update_track only for a real track (id not 0) that has not
    // reported DONE.
    if (changed && trackId != 0 && !done) {
        GWLogMsg(GWL_Debug,
                 "PlayoutGateway::HandleUpdate - update_num %i tdata_.TPNum %i update_orignum %i "
                 "tdata_.TOrigNum %i",
                 num, tdata_.TPNum, orig, tdata_.TOrigNum);
        update_track(nullptr);
    }

    // Mode 0 maps to Going, 1 to Paused and 2 to Stopped; any other mode keeps the current state.
    static const int kStates[] = {PRS_Going, PRS_Paused, PRS_Stopped};
    int state = mode >= 0 && mode < 3 ? kStates[mode] : playState_;  // DONE (3) keeps the state
    // DONE or track id 0 overrides the mode with StoppedAtEnd. A pause at position 0 is reported
    // as a stop, so mode 1 at position 0 yields PRS_Stopped.
    if (done || trackId == 0) state = PRS_StoppedAtEnd;
    if (positionMs_ == 0 && state == PRS_Paused) state = PRS_Stopped;
    // mayRewind is true here, so entering StoppedAtEnd can trigger the immediate rewind in
    // setPlayState_.
    setPlayState_(state, true);
    return true;
}

// Starts from the cached type so that a packet without a recognised SOURCE changes nothing.
bool PlayoutGateway::HandleUpdate_Source(Packet& pkt) {
    int type = sourceType_;
    bool seen = false;
    std::string info;
    forEachParam(pkt, 1, [&](int, const std::string& tag, const std::string& value) {
        if (tag == kw_SOURCE) {
            const int t = NameToEnum(RcEnumNames::media_src_type, value.c_str());
            // A name NameToEnum cannot map gives a negative result and is dropped; seen becomes
            // true only for a recognised SOURCE.
            if (t >= 0) type = t, seen = true;
        } else if (tag == kw_INFO) {
            info = value;
        } else {
            GWLogMsg(GWL_Debug, "PlayoutGateway::HandleUpdate - unexpected parameter %s argument %s",
                     tag.c_str(), value.c_str());
        }
    });
    // The mirror and listener change only when a known SOURCE was present and the type or the info
    // differs; a missing INFO counts as empty info.
    if (seen && (type != sourceType_ || info != sourceInfo_)) {
        sourceType_ = type;
        sourceInfo_ = info;
        if (listener_) listener_->PGCB_source(index_, sourceType_, sourceInfo_);
    }
    return true;
}

bool PlayoutGateway::HandleUpdate_Underrun(Packet& pkt) {
    // The counters are read only when parse succeeds; on failure no callback fires and false goes
    // back to the caller.
    int c[RcCmd_STATUS_UNDERRUN::kNumCounters];
    const bool ok = RcCmd_STATUS_UNDERRUN::parse(pkt, 1, c);
    if (ok && listener_) listener_->PGCB_underrun(index_, c[0], c[1], c[2], c[3], c[4], c[5]);
    return ok;
}

// ---- the mirror

void PlayoutGateway::setPosition_(int64_t msecs) {
    // Clamped to 0..INT_MAX so negative or oversized values never wrap. positionTime_ stamps when
    // the position was last set.
    positionMs_ = msecs > INT_MAX ? INT_MAX : msecs < 0 ? 0 : static_cast<int>(msecs);
    positionTime_ = timeNow();
}

void PlayoutGateway::setPlayState_(int state, bool mayRewind) {
    // Repeated states are dropped, so the listener callback and the rewind happen only on a real
    // change.
    if (state == playState_) return;
    playState_ = state;
    if (listener_) listener_->PGCB_play_state(index_, playState_);
    // The rewind is a select_track(1) request. It is sent only on entering StoppedAtEnd with
    // mayRewind set and rewindMode_ equal to RCGW_REWIND_IMMED.
    if (mayRewind && state == PRS_StoppedAtEnd && rewindMode_ == RCGW_REWIND_IMMED) select_track(1);
}

void PlayoutGateway::setLevels_(int level, int balance, bool mute, bool fixed) {
    // Changes are worked out before the fields are overwritten. Level, balance and mute share one
    // callback and fixed has its own, so a change to fixed alone fires only PGCB_play_fixed.
    const bool levelsChanged = level != level_ || balance != balance_ || mute != mute_;
    const bool fixedChanged = fixed != fixed_;
    level_ = level;
    balance_ = balance;
    mute_ = mute;
    fixed_ = fixed;
    if (levelsChanged && listener_) listener_->PGCB_play_level(index_, level_, balance_, mute_);
    if (fixedChanged && listener_) listener_->PGCB_play_fixed(index_, fixed_);
}

void PlayoutGateway::setFlags_(bool random, bool repeat) {
    // A change to either flag fires a single callback; none fires when both are unchanged.
    const bool changed = random != random_ || repeat != repeat_;
    random_ = random;
    repeat_ = repeat;
    if (changed && listener_) listener_->PGCB_play_flags(index_, random_, repeat_);
}

// ---- internal acknowledgements: the first reads of the subscriptions

void PlayoutGateway::ack_internal_STATUS_MODE(RcCmd_STATUS_MODE* cmd, GWCmdResult& r) {
    // After a failed first read nothing is stored or reported, and the mirror keeps its previous
    // values.
    if (r.code != GWCmdResult::OK) {
        GWLogMsg(GWL_Warn, "PlayoutGateway::ack_internal_STATUS_MODE - result %s", r.toString().c_str());
        return;
    }
    playState_ = cmd->mode();  // reported whether or not it changed; never rewinds
    if (listener_) listener_->PGCB_play_state(index_, playState_);
}

void PlayoutGateway::ack_internal_STATUS_POS(RcCmd_STATUS_POS* cmd, GWCmdResult& r) {
    if (r.code != GWCmdResult::OK) {
        GWLogMsg(GWL_Warn, "PlayoutGateway::ack_internal_STATUS_POS - result %s", r.toString().c_str());
        return;
    }
    const RcHMS& p = cmd->position();
    // Example: totalSeconds 65 with microseconds 250000 gives 65000 + 250 = 65250 ms, clamped by
    // setPosition_.
    setPosition_(static_cast<int64_t>(p.microseconds() / 1000) +
                 static_cast<int64_t>(p.totalSeconds()) * 1000);
    if (listener_) listener_->PGCB_position(index_, positionMs_);
}

void PlayoutGateway::ack_internal_STATUS_SOURCE(RcCmd_STATUS_SOURCE* cmd, GWCmdResult& r) {
    if (r.code != GWCmdResult::OK) {
        GWLogMsg(GWL_Warn, "PlayoutGateway::ack_internal_STATUS_SOURCE - result %s", r.toString().c_str());
        return;
    }
    // Unlike HandleUpdate_Source, this stores and reports without comparing against the cached
    // source.
    sourceType_ = cmd->sourceType();
    sourceInfo_ = cmd->info();
    if (listener_) listener_->PGCB_source(index_, sourceType_, sourceInfo_);
}

void PlayoutGateway::ack_internal_STATUS_PLAY_FLAG(RcCmd_STATUS_PLAY_FLAG* cmd, GWCmdResult& r) {
    if (r.code != GWCmdResult::OK) {
        GWLogMsg(GWL_Warn, "PlayoutGateway::ack_internal_STATUS_PLAY_FLAG - result %s", r.toString().c_str());
        return;
    }
    // Stored directly and reported unconditionally, bypassing the change check in setFlags_.
    random_ = cmd->random();
    repeat_ = cmd->repeat();
    if (listener_) listener_->PGCB_play_flags(index_, random_, repeat_);
}

void PlayoutGateway::ack_internal_STATUS_PLAY_LEVEL(RcCmd_STATUS_PLAY_LEVEL* cmd, GWCmdResult& r) {
    if (r.code != GWCmdResult::OK) {
        GWLogMsg(GWL_Warn, "PlayoutGateway::ack_internal_STATUS_PLAY_LEVEL - result %s",
                 r.toString().c_str());
        return;
    }
    // All four fields are overwritten and both callbacks fire, even when nothing changed.
    level_ = cmd->level();
    balance_ = cmd->balance();
    mute_ = cmd->mute();
    fixed_ = cmd->fixed();
    if (!listener_) return;
    listener_->PGCB_play_level(index_, level_, balance_, mute_);
    listener_->PGCB_play_fixed(index_, fixed_);
}

void PlayoutGateway::ack_Comp_Update(Comp_Update_Track* comp, GWCmdResult&) {
    tdata_ = comp->trackData();  // stored whatever the result; a newer track starts another update
    if (listener_) listener_->PGCB_track_data(index_, tdata_);
    // A mismatch between the data's TID and currentTrack_ is only logged; the data has already
    // been kept and reported.
    if (comp->trackData().TID != currentTrack_)
        GWLogMsg(GWL_Warn,
                 "PlayoutGateway::ack_Comp_Update - out of date tdata, TID %i does not match current %i",
                 comp->trackData().TID, currentTrack_);
}

// ---- results of the requests

void PlayoutGateway::ack_PLAY(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    // Each request result goes to the listener with the request's id and this zone's index; with
    // no listener it is dropped.
    if (listener_) listener_->PGCB_ack_play(cmd->id(), index_, r);
}

void PlayoutGateway::ack_STOP(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    if (listener_) listener_->PGCB_ack_stop(cmd->id(), index_, r);
}

void PlayoutGateway::ack_PAUSE(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    if (listener_) listener_->PGCB_ack_pause(cmd->id(), index_, r);
}

void PlayoutGateway::ack_REPEAT(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    if (listener_) listener_->PGCB_ack_repeat(cmd->id(), index_, r);
}

void PlayoutGateway::ack_RANDOM(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    if (listener_) listener_->PGCB_ack_random(cmd->id(), index_, r);
}

void PlayoutGateway::ack_UPDATES(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    if (listener_) listener_->PGCB_ack_updates(cmd->id(), index_, r);
}

void PlayoutGateway::ack_PLAY_SKIP(RcCmd_PLAY_SKIP* cmd, GWCmdResult& r) {
    // position is the whole-second value the request read from the reply's POS.
    if (listener_) listener_->PGCB_ack_skip(cmd->id(), index_, r, cmd->position());
}

void PlayoutGateway::ack_PLAY_LEVEL(RcCmd_PLAY_LEVEL* cmd, GWCmdResult& r) {
    if (listener_) listener_->PGCB_ack_level(cmd->id(), index_, r, cmd->level(), cmd->balance(), cmd->mute());
}

void PlayoutGateway::ack_SELECT_TRACK(RcCmd_SELECT_TRACK* cmd, GWCmdResult& r) {
    if (!listener_) return;
    // Tag 2 of the sent packet tells a skip from a select by number, which picks the callback; any
    // other tag is logged and no callback fires.
    const std::string by = cmd->getPacket().GetParamTag(2);
    if (by == kw_SKIP)
        listener_->PGCB_ack_skip_track(cmd->id(), index_, r, cmd->num(), cmd->orig(), cmd->total());
    else if (by == kw_NUM)
        listener_->PGCB_ack_select_track(cmd->id(), index_, r, cmd->num(), cmd->orig(), cmd->total());
    else
        GWLogMsg(GWL_Warn, "PlayoutGateway::ack_SELECT_TRACK - impossible Param(2) %s", by.c_str());
}

void PlayoutGateway::ack_SELECT_MEDIA(RcCmd_SELECT_SKIPorNUM* cmd, GWCmdResult& r) {
    if (!listener_) return;
    const bool ok = r.code == GWCmdResult::OK;
    // On OK the callback gets num and total. On any other result the same two slots carry prev and
    // next, the neighbours read from a WARNING reply.
    listener_->PGCB_ack_select_media(cmd->id(), index_, r, ok ? cmd->num() : cmd->prev(),
                                     ok ? cmd->total() : cmd->next());
}

void PlayoutGateway::ack_SKIP_MEDIA(RcCmd_SELECT_SKIPorNUM* cmd, GWCmdResult& r) {
    if (listener_) listener_->PGCB_ack_skip_media(cmd->id(), index_, r, cmd->num(), cmd->total());
}

void PlayoutGateway::ack_SKIP_CONTAINER(RcCmd_SELECT_SKIPorNUM* cmd, GWCmdResult& r) {
    if (listener_) listener_->PGCB_ack_skip_container(cmd->id(), index_, r, cmd->num(), cmd->total());
}

void PlayoutGateway::ack_SELECT_SOURCE(RcCmd_SELECT_SOURCE* cmd, GWCmdResult& r) {
    if (!listener_) return;
    std::string info = cmd->info();
    listener_->PGCB_ack_select_source(cmd->id(), index_, r, cmd->sourceType(), info, cmd->mediaId(),
                                      cmd->trackNum(), cmd->origNum());
}

void PlayoutGateway::ack_SELECT_ID(RcCmd_SELECT_ID* cmd, GWCmdResult& r) {
    if (!listener_) return;
    // The container length is truncated to whole seconds.
    listener_->PGCB_ack_select_id(cmd->id(), index_, r, cmd->itemId(), cmd->num(), cmd->total(),
                                  static_cast<int>(cmd->length().totalSeconds()), cmd->type());
}

void PlayoutGateway::ack_STATUS_UNDERRUN(RcCmd_STATUS_UNDERRUN* cmd, GWCmdResult& r) {
    if (!listener_) return;
    const auto& c = cmd->counters();
    // The six counters are passed in the same order as on the underrun update path.
    listener_->PGCB_ack_underrun(cmd->id(), index_, r, c[0], c[1], c[2], c[3], c[4], c[5]);
}

void PlayoutGateway::ack_STATUS_PLAY_FLAG(RcCmd_STATUS_PLAY_FLAG* cmd, GWCmdResult& r) {
    if (listener_) listener_->PGCB_ack_status_play_flag(cmd->id(), index_, r, cmd->random(), cmd->repeat());
}

void PlayoutGateway::ack_STATUS_PLAY_LEVEL(RcCmd_STATUS_PLAY_LEVEL* cmd, GWCmdResult& r) {
    if (!listener_) return;
    listener_->PGCB_ack_status_play_level(cmd->id(), index_, r, cmd->level(), cmd->balance(), cmd->mute(),
                                          cmd->fixed());
}

void PlayoutGateway::ack_STATUS_SOURCE(RcCmd_STATUS_SOURCE* cmd, GWCmdResult& r) {
    if (!listener_) return;
    std::string info = cmd->info();
    listener_->PGCB_ack_status_source(cmd->id(), index_, r, cmd->sourceType(), info);
}

void PlayoutGateway::ack_STATUS_MODE(RcCmd_STATUS_MODE* cmd, GWCmdResult& r) {
    if (listener_) listener_->PGCB_ack_status_mode(cmd->id(), index_, r, cmd->mode());
}

void PlayoutGateway::ack_STATUS_POS(RcCmd_STATUS_POS* cmd, GWCmdResult& r) {
    if (!listener_) return;
    RcHMS position = cmd->position();
    listener_->PGCB_ack_status_pos(cmd->id(), index_, r, position);
}

void PlayoutGateway::ack_poll_track(Comp_Update_Track* comp, GWCmdResult& r) {
    // Unlike ack_Comp_Update, a polled track read only forwards the data and leaves tdata_ as it
    // is.
    if (listener_) listener_->PGCB_ack_update_track(comp->id(), index_, r, comp->trackData());
}
