// PlayoutGWCB: the listener of a playout zone (PlayoutGateway). Result operations begin with the
// command id of the request and the zone index; state reports from updates begin with the zone
// index. Every operation has an empty default; a listener overrides what it needs.
// Called on the connection's receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "GWCmdResult.h"
#include "RcHMS.h"
#include "TrackData.h"

class PlayoutGWCB {
  public:
    virtual void PGCB_ack_play(int /*tid*/, int /*zone*/, GWCmdResult /*r*/) {}
    virtual void PGCB_ack_skip(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, int /*position*/) {}
    virtual void PGCB_ack_stop(int /*tid*/, int /*zone*/, GWCmdResult /*r*/) {}
    virtual void PGCB_ack_pause(int /*tid*/, int /*zone*/, GWCmdResult /*r*/) {}
    virtual void PGCB_ack_repeat(int /*tid*/, int /*zone*/, GWCmdResult /*r*/) {}
    virtual void PGCB_ack_random(int /*tid*/, int /*zone*/, GWCmdResult /*r*/) {}
    virtual void PGCB_ack_level(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, int /*level*/, int /*balance*/,
                                bool /*mute*/) {}
    virtual void PGCB_ack_updates(int /*tid*/, int /*zone*/, GWCmdResult /*r*/) {}
    virtual void PGCB_ack_select_track(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, int /*num*/,
                                       int /*orig*/, int /*total*/) {}
    virtual void PGCB_ack_skip_track(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, int /*num*/, int /*orig*/,
                                     int /*total*/) {}
    // a, b: num and total when r is OK, prev and next otherwise.
    virtual void PGCB_ack_select_media(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, int /*a*/, int /*b*/) {}
    virtual void PGCB_ack_skip_media(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, int /*num*/,
                                     int /*total*/) {}
    virtual void PGCB_ack_skip_container(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, int /*num*/,
                                         int /*total*/) {}
    virtual void PGCB_ack_select_source(int /*tid*/, int /*zone*/, GWCmdResult& /*r*/, int /*sourceType*/,
                                        std::string& /*info*/, uint32_t /*mediaId*/, uint32_t /*trackNum*/,
                                        uint32_t /*origNum*/) {}
    virtual void PGCB_ack_select_id(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, int /*id*/, int /*num*/,
                                    int /*total*/, int /*length*/, std::string /*type*/) {}
    virtual void PGCB_ack_underrun(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, int /*underrunTotal*/,
                                   int /*underrunTrack*/, int /*dropTotal*/, int /*dropTrack*/,
                                   int /*timeTotal*/, int /*timeTrack*/) {}
    virtual void PGCB_play_state(int /*zone*/, int /*playState*/) {}
    virtual void PGCB_play_flags(int /*zone*/, bool /*random*/, bool /*repeat*/) {}
    virtual void PGCB_play_level(int /*zone*/, int /*level*/, int /*balance*/, bool /*mute*/) {}
    virtual void PGCB_play_fixed(int /*zone*/, bool /*fixed*/) {}
    virtual void PGCB_source(int /*zone*/, int /*sourceType*/, std::string& /*info*/) {}
    virtual void PGCB_track_data(int /*zone*/, TrackData& /*data*/) {}
    virtual void PGCB_position(int /*zone*/, int /*msecs*/) {}
    virtual void PGCB_underrun(int /*zone*/, int /*underrunTotal*/, int /*underrunTrack*/, int /*dropTotal*/,
                               int /*dropTrack*/, int /*timeTotal*/, int /*timeTrack*/) {}
    virtual void PGCB_ack_status_play_flag(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, bool /*random*/,
                                           bool /*repeat*/) {}
    virtual void PGCB_ack_status_play_level(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, int /*level*/,
                                            int /*balance*/, bool /*mute*/, bool /*fixed*/) {}
    virtual void PGCB_ack_status_source(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, int /*sourceType*/,
                                        std::string& /*info*/) {}
    virtual void PGCB_ack_status_mode(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, int /*playState*/) {}
    virtual void PGCB_ack_update_track(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, TrackData& /*data*/) {}
    virtual void PGCB_ack_status_pos(int /*tid*/, int /*zone*/, GWCmdResult /*r*/, RcHMS& /*position*/) {}

  protected:
    ~PlayoutGWCB() = default;
};
