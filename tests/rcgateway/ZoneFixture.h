// A started Gateway with one playout zone "Z1" over a FakeTransport, a listener that writes each
// zone call as one line of text, and a zone responder that answers the track-update composite's
// requests for a current track. For the playout tests; test thread only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BrowseTestServer.h"
#include "FakeTransport.h"
#include "Gateway.h"
#include "PlayoutGWCB.h"
#include "PlayoutGateway.h"

// Every zone call as a line: "op arg arg ...", results as "<OK>" or "<ERROR> n text".
class RecordingPlayoutGWCB : public PlayoutGWCB {
  public:
    void PGCB_ack_play(int tid, int zone, GWCmdResult r) override;
    void PGCB_ack_skip(int tid, int zone, GWCmdResult r, int position) override;
    void PGCB_ack_stop(int tid, int zone, GWCmdResult r) override;
    void PGCB_ack_pause(int tid, int zone, GWCmdResult r) override;
    void PGCB_ack_repeat(int tid, int zone, GWCmdResult r) override;
    void PGCB_ack_random(int tid, int zone, GWCmdResult r) override;
    void PGCB_ack_level(int tid, int zone, GWCmdResult r, int level, int balance, bool mute) override;
    void PGCB_ack_updates(int tid, int zone, GWCmdResult r) override;
    void PGCB_ack_select_track(int tid, int zone, GWCmdResult r, int num, int orig, int total) override;
    void PGCB_ack_skip_track(int tid, int zone, GWCmdResult r, int num, int orig, int total) override;
    void PGCB_ack_select_media(int tid, int zone, GWCmdResult r, int a, int b) override;
    void PGCB_ack_skip_media(int tid, int zone, GWCmdResult r, int num, int total) override;
    void PGCB_ack_skip_container(int tid, int zone, GWCmdResult r, int num, int total) override;
    void PGCB_ack_select_source(int tid, int zone, GWCmdResult& r, int type, std::string& info,
                                uint32_t media, uint32_t track, uint32_t orig) override;
    void PGCB_ack_select_id(int tid, int zone, GWCmdResult r, int id, int num, int total, int length,
                            std::string type) override;
    void PGCB_ack_underrun(int tid, int zone, GWCmdResult r, int a, int b, int c, int d, int e,
                           int f) override;
    void PGCB_play_state(int zone, int state) override;
    void PGCB_play_flags(int zone, bool random, bool repeat) override;
    void PGCB_play_level(int zone, int level, int balance, bool mute) override;
    void PGCB_play_fixed(int zone, bool fixed) override;
    void PGCB_source(int zone, int type, std::string& info) override;
    void PGCB_track_data(int zone, TrackData& data) override;
    void PGCB_position(int zone, int msecs) override;
    void PGCB_underrun(int zone, int a, int b, int c, int d, int e, int f) override;
    void PGCB_ack_status_play_flag(int tid, int zone, GWCmdResult r, bool random, bool repeat) override;
    void PGCB_ack_status_play_level(int tid, int zone, GWCmdResult r, int level, int balance, bool mute,
                                    bool fixed) override;
    void PGCB_ack_status_source(int tid, int zone, GWCmdResult r, int type, std::string& info) override;
    void PGCB_ack_status_mode(int tid, int zone, GWCmdResult r, int state) override;
    void PGCB_ack_update_track(int tid, int zone, GWCmdResult r, TrackData& data) override;
    void PGCB_ack_status_pos(int tid, int zone, GWCmdResult r, RcHMS& position) override;

    // The lines whose first word is op, in order.
    std::vector<std::string> of(const std::string& op) const;

    std::vector<std::string> calls;
    std::vector<TrackData> tracks;  // every PGCB_track_data and PGCB_ack_update_track, in order

  private:
    void add(const std::string& line) { calls.push_back(line); }
};

// What the zone answers about its current track.
struct ZoneTrack {
    int id = 7;
    int album = 42;
    std::string name = "Song";
    std::string containerName = "Gold";
    int containerId = 0x06000010;
};

class ZoneFixture : public ::testing::Test {
  public:
    // Starts a session with zone Z1 on a server of the given version; the listener is attached.
    void start(const std::string& version = "01.04");
    PlayoutGateway* zone() { return gw_->getPOZ(0); }
    // Delivers an UPDATE from the zone.
    void update(const std::vector<TestParam>& params);
    // Answers every request sent so far that the composite asks with track; returns how many.
    int answerTrackRequests(const ZoneTrack& track);
    // The sent requests as text, from index first on.
    std::vector<std::string> sentFrom(size_t first) const { return ::sentFrom(transport_, first); }
    // Answers the last request with an OK carrying params, or with a failure, and delivers it.
    void answerLast(const std::vector<TestParam>& params) { ::answerLast(transport_, params); }
    void failLast(const std::string& kind, const std::string& message) {
        ::failLast(transport_, kind, message);
    }

    FakeTransport transport_;  // declared first: the gateway detaches from it when destroyed
    RecordingGatewayCB gcb_;
    RecordingPlayoutGWCB cb_;
    std::unique_ptr<Gateway> gw_;
    size_t answered_ = 0;  // requests looked at by answerTrackRequests so far
};
