// PlayoutGateway: the client's whole view of one playout zone of a server. It sends the zone's
// requests (play, stop, pause, skip, select, level, random and repeat, source, the status polls and
// the update subscriptions), keeps a mirror of the zone's state (play state, position, current
// track, source, random and repeat, level, balance, mute, fixed level) from its updates and
// replies, and reports results and changes to one PlayoutGWCB listener. Every request carries the
// zone's name as its destination id. Created by the Gateway for each zone of the WHO reply and
// destroyed with it; it owns nothing but its mirror (commands belong to the dispatcher).
// Threads: senders and getters run on the caller's thread; HandleUpdate, the acknowledgements and
// every listener call on the connection's receive thread. No lock: the mirror is plain values, so
// read it from the listener or once updates have settled.
#pragma once

#include <ace/Time_Value.h>

#include <cstdint>
#include <string>

#include "GWCmdResult.h"
#include "GatewayBase.h"
#include "RcEnums.h"
#include "TrackData.h"

class Comp_Update_Track;
class Packet;
class PlayoutGWCB;
class RcCmd;
class RcCmdSimpleCB;
class RcCmd_PLAY_LEVEL;
class RcCmd_PLAY_SKIP;
class RcCmd_SELECT_ID;
class RcCmd_SELECT_SKIPorNUM;
class RcCmd_SELECT_SOURCE;
class RcCmd_SELECT_TRACK;
class RcCmd_STATUS_MODE;
class RcCmd_STATUS_PLAY_FLAG;
class RcCmd_STATUS_PLAY_LEVEL;
class RcCmd_STATUS_POS;
class RcCmd_STATUS_SOURCE;
class RcCmd_STATUS_UNDERRUN;

class PlayoutGateway {
  public:
    // *gateway must outlive this zone; index is the zone's 0-based position in the WHO reply.
    PlayoutGateway(GatewayBase* gateway, const std::string& name, int index);
    PlayoutGateway(const PlayoutGateway&) = delete;
    PlayoutGateway& operator=(const PlayoutGateway&) = delete;

    // The listener (may be null); *listener must stay alive while set. Set it before requests.
    void setListener(PlayoutGWCB* listener) { listener_ = listener; }
    PlayoutGWCB* listener() const { return listener_; }
    // A RewindMode: what happens when the zone stops at the end of its selection.
    void setRewindMode(int mode) { rewindMode_ = mode; }
    int rewindMode() const { return rewindMode_; }

    // Requests; each returns its command id, and its result reaches the listener.
    int play_start();  // rewinds first when stopped at the end and the rewind mode is on play
    int play_skip(int n, bool relative);
    int play_stop();
    int play_pause();
    int play_repeat(bool on);
    int play_random(bool on);
    // Each change a ValueChange: no change, set to the value, change relative.
    int play_level(int levelChange, int level, int balanceChange, int balance, int muteChange, bool mute);
    int select_track(int n);
    int skip_track(int n);
    // flags: bit 0 play, bit 1 wrap, bit 2 alphabetical.
    int select_media(int n, int flags);
    int skip_media(int n, int flags);
    int skip_container(int kind, int n, int flags);  // kind: a SelectListKinds value
    // containerKind a SelectListKinds value; the select-bys 0 none, 1 ID, 2 NUM, 3 SKIP.
    int select_source(int sourceType, const std::string& info, int containerKind, int containerBy,
                      int containerValue, int trackBy, int trackValue, bool play);
    // Selects a playlist (id base 0x5000000) or album (0x6000000), track trackInSet of it when not 0.
    int select_id(uint32_t id, bool play, int trackInSet);
    int poll_underrun();
    int poll_play_flag();
    int poll_play_level();
    int poll_source();
    int poll_mode();
    int poll_pos();
    int poll_track();
    // Subscriptions; each returns the id of its STATUS UPDATE request. When on, each first reads the
    // current state into the mirror.
    int set_updates(bool on);  // play mode, position and track
    int set_updates_source(bool on);
    int set_updates_play_flag(bool on);
    int set_updates_play_level(bool on);
    int set_updates_underrun(bool on);
    // Refreshes the current track's details (initial may be null); the result goes to the mirror.
    void update_track(const TrackData* initial);

    // An UPDATE for this zone, from CmdGateway (code and values as the UPDATE parser gives them).
    bool HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
                      intptr_t v6);

    // The zone's name, the destination id of its requests.
    std::string GetDest() const { return name_; }
    int index() const { return index_; }
    // The mirror.
    bool get_position(int& msecs, ACE_Time_Value& when) const;
    int get_play_state() const { return playState_; }
    bool get_random() const { return random_; }
    bool get_repeat() const { return repeat_; }
    void get_level(int& level, int& balance, bool& mute) const;
    bool get_fixed() const { return fixed_; }
    const TrackData& get_track_data() const { return tdata_; }
    void get_source(int& type, std::string& source) const;
    int current_track_id() const { return currentTrack_; }
    void set_track_text(const std::string& name, const std::string& artist, const std::string& albumName);

    Gateway* gateway() const { return GatewayOf(gateway_); }

    // Acknowledgements (receive thread).
    void ack_PLAY(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ack_STOP(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ack_PAUSE(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ack_REPEAT(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ack_RANDOM(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ack_UPDATES(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ack_PLAY_SKIP(RcCmd_PLAY_SKIP* cmd, GWCmdResult& r);
    void ack_PLAY_LEVEL(RcCmd_PLAY_LEVEL* cmd, GWCmdResult& r);
    void ack_SELECT_TRACK(RcCmd_SELECT_TRACK* cmd, GWCmdResult& r);
    void ack_SELECT_MEDIA(RcCmd_SELECT_SKIPorNUM* cmd, GWCmdResult& r);
    void ack_SKIP_MEDIA(RcCmd_SELECT_SKIPorNUM* cmd, GWCmdResult& r);
    void ack_SKIP_CONTAINER(RcCmd_SELECT_SKIPorNUM* cmd, GWCmdResult& r);
    void ack_SELECT_SOURCE(RcCmd_SELECT_SOURCE* cmd, GWCmdResult& r);
    void ack_SELECT_ID(RcCmd_SELECT_ID* cmd, GWCmdResult& r);
    void ack_STATUS_UNDERRUN(RcCmd_STATUS_UNDERRUN* cmd, GWCmdResult& r);
    void ack_STATUS_PLAY_FLAG(RcCmd_STATUS_PLAY_FLAG* cmd, GWCmdResult& r);
    void ack_STATUS_PLAY_LEVEL(RcCmd_STATUS_PLAY_LEVEL* cmd, GWCmdResult& r);
    void ack_STATUS_SOURCE(RcCmd_STATUS_SOURCE* cmd, GWCmdResult& r);
    void ack_STATUS_MODE(RcCmd_STATUS_MODE* cmd, GWCmdResult& r);
    void ack_STATUS_POS(RcCmd_STATUS_POS* cmd, GWCmdResult& r);
    void ack_poll_track(Comp_Update_Track* comp, GWCmdResult& r);
    void ack_Comp_Update(Comp_Update_Track* comp, GWCmdResult& r);
    void ack_internal_STATUS_MODE(RcCmd_STATUS_MODE* cmd, GWCmdResult& r);
    void ack_internal_STATUS_POS(RcCmd_STATUS_POS* cmd, GWCmdResult& r);
    void ack_internal_STATUS_SOURCE(RcCmd_STATUS_SOURCE* cmd, GWCmdResult& r);
    void ack_internal_STATUS_PLAY_FLAG(RcCmd_STATUS_PLAY_FLAG* cmd, GWCmdResult& r);
    void ack_internal_STATUS_PLAY_LEVEL(RcCmd_STATUS_PLAY_LEVEL* cmd, GWCmdResult& r);

  private:
    // Sets cmd's callback to ack, gives it the next command id (when withId) and sends it.
    template <typename Cmd>
    int send_(Cmd* cmd, void (PlayoutGateway::*ack)(Cmd*, GWCmdResult&), bool withId = true);
    int sendSimple_(const char* word, void (PlayoutGateway::*ack)(RcCmdSimpleCB*, GWCmdResult&));
    int flag_(const char* which, bool on, void (PlayoutGateway::*ack)(RcCmdSimpleCB*, GWCmdResult&));
    int subscribe_(RcCmdSimpleCB* cmd);  // sends a STATUS UPDATE request, result to slot 7
    bool HandleUpdate_Mode(Packet& pkt, int mode, int trackId, int64_t seconds);
    bool HandleUpdate_Source(Packet& pkt);
    bool HandleUpdate_Underrun(Packet& pkt);
    void setPosition_(int64_t msecs);
    void setPlayState_(int state, bool mayRewind);
    void setLevels_(int level, int balance, bool mute, bool fixed);
    void setFlags_(bool random, bool repeat);

    GatewayBase* gateway_;
    std::string name_;  // destination id of every request
    int index_;         // position in the WHO reply; the zone argument of listener calls
    PlayoutGWCB* listener_ = nullptr;
    int sourceType_ = MST_NONE;  // a media_src_type
    std::string sourceInfo_;     // the INFO that goes with the source type
    TrackData tdata_;            // the current track's details
    int currentTrack_ = 0;       // the id the zone last reported as playing
    int playState_ = PRS_Unset;  // a PlayState
    bool random_ = false;
    bool repeat_ = false;
    int level_ = 100;
    int balance_ = 0;
    bool mute_ = false;
    bool fixed_ = true;
    int rewindMode_ = RCGW_REWIND_ON_PLAY;
    int positionMs_ = 0;  // within the current track
    ACE_Time_Value positionTime_ = ACE_Time_Value::zero;
};
