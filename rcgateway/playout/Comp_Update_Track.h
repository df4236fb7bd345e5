// Comp_Update_Track: gathers a playout zone's current track into one TrackData: the track (SEARCH
// TRACK), its place in the container (STATUS TRACK), the container (STATUS PLAY) and the album
// (with SEARCH TRACK's FULL reply, or SEARCH MEDIA for servers below 01.04). Sends its requests at
// once and calls back once: when all four parts have arrived, or when the first of them fails.
// Reference counted: each step command holds a reference, so it lives until the last of them is
// released; it owns its callback.
// Threads: start runs on its creator's thread; acknowledgements and the callback on the receive
// thread. No lock: the step count is touched on the receive thread only.
#pragma once

#include <memory>
#include <string>

#include "CallBackAdaptorArg2.h"
#include "GWCmdResult.h"
#include "GW_rctr.h"
#include "TrackData.h"

class GatewayBase;
class RcCmd_SEARCH_MEDIA;
class RcCmd_SEARCH_TRACK;
class RcCmd_STATUS_PLAY;
class RcCmd_STATUS_TRACK;

class Comp_Update_Track : public GW_rctr {
  public:
    typedef CallBackAdaptorArg2<Comp_Update_Track*, GWCmdResult&> Callback;

    // *gateway must outlive the composite; initial (may be null) is copied.
    Comp_Update_Track(GatewayBase* gateway, const std::string& zone, const TrackData* initial);
    ~Comp_Update_Track() override;

    // Takes ownership of cb.
    void setCallback(Callback* cb) { callback_.reset(cb); }
    // Sends SEARCH TRACK, STATUS TRACK and STATUS PLAY to the zone. Call once.
    void start();

    const TrackData& trackData() const { return tdata_; }
    TrackData& trackData() { return tdata_; }
    int id() const { return id_; }
    void setId(int id) { id_ = id; }
    bool usesSearchMedia() const { return m_use_search_media_id; }

    void send_search_track(uint32_t id);
    void send_status_track();
    void send_status_play();
    void send_search_media(uint32_t id);

    void ack_SEARCH_TRACK(RcCmd_SEARCH_TRACK* cmd, GWCmdResult& r);
    void ack_STATUS_TRACK(RcCmd_STATUS_TRACK* cmd, GWCmdResult& r);
    void ack_STATUS_PLAY(RcCmd_STATUS_PLAY* cmd, GWCmdResult& r);
    void ack_SEARCH_MEDIA(RcCmd_SEARCH_MEDIA* cmd, GWCmdResult& r);

  private:
    static constexpr int kSteps = 4;     // track, place, container, album
    static constexpr int kFailed = 999;  // the step count once a step failed

    // Counts n finished steps; calls back when the last one arrived.
    void stepsDone_(int n, GWCmdResult& r);
    // A failed step: calls back at once, unless a callback was made already.
    void stepFailed_(GWCmdResult& r);
    void complete_(GWCmdResult& r);
    const std::string& destFor_(uint32_t id) const;

    std::unique_ptr<Callback> callback_;  // null until the creator sets it
    TrackData tdata_;                     // being filled
    GatewayBase* gateway_;
    std::string zone_;  // the zone's name
    int steps_ = 0;     // steps finished; kFailed and above after a failure
    int id_ = -1;       // the command id the creator gave
    bool m_use_search_media_id;
};
