// A playout zone and the online lookup service against the simulated server: a zone selected,
// played, levelled, skipped and paused with its mirror following the updates; a match-play of an
// artist; the online state and a single-album and a whole-database lookup queued and completed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BrowseGateway.h"
#include "GatewayFixture.h"
#include "NetGWCB.h"
#include "NetGateway.h"
#include "PlayoutGWCB.h"
#include "PlayoutGateway.h"
#include "RcText.h"

namespace {

// Every zone and online call as a line of text, stored by the receive thread and waited for by
// the test thread.
class EventLog : public PlayoutGWCB, public NetGWCB {
  public:
    // Zone calls.
    void PGCB_ack_play(int t, int, GWCmdResult r) override { add("ack_play", t, r); }
    void PGCB_ack_pause(int t, int, GWCmdResult r) override { add("ack_pause", t, r); }
    void PGCB_ack_stop(int t, int, GWCmdResult r) override { add("ack_stop", t, r); }
    void PGCB_ack_skip(int t, int, GWCmdResult r, int pos) override {
        add("ack_skip", t, r, std::to_string(pos));
    }
    void PGCB_ack_level(int t, int, GWCmdResult r, int l, int b, bool m) override {
        add("ack_level", t, r, std::to_string(l) + " " + std::to_string(b) + " " + std::to_string(m));
    }
    void PGCB_ack_skip_track(int t, int, GWCmdResult r, int num, int, int total) override {
        add("ack_skip_track", t, r, std::to_string(num) + " " + std::to_string(total));
    }
    void PGCB_ack_select_id(int t, int, GWCmdResult r, int id, int num, int total, int,
                            std::string type) override {
        add("ack_select_id", t, r,
            std::to_string(id) + " " + std::to_string(num) + " " + std::to_string(total) + " " + type);
    }
    void PGCB_play_state(int, int s) override { event("state " + std::to_string(s)); }
    void PGCB_ack_status_mode(int, int, GWCmdResult, int s) override { event("mode " + std::to_string(s)); }
    void PGCB_play_level(int, int l, int b, bool m) override {
        event("level " + std::to_string(l) + " " + std::to_string(b) + " " + std::to_string(m));
    }
    void PGCB_source(int, int type, std::string& info) override {
        event("source " + std::to_string(type) + " " + info);
    }
    void PGCB_position(int, int ms) override { event("position " + std::to_string(ms)); }
    void PGCB_track_data(int, TrackData& d) override {
        event("track " + std::to_string(d.TID) + " " + std::to_string(d.TPNum) + " " + std::to_string(d.MID) +
              " " + (d.isArtistGenrePlaylist ? "artgen" : d.PName));
    }
    // Online calls.
    void NGCB_ack_go_online(int t, GWCmdResult r, bool w, std::string&) override {
        add("ack_go_online", t, r, std::to_string(w));
    }
    void NGCB_online(int s, OnlineStatus& st) override {
        event("online " + std::to_string(s) + " " + st.session_id);
    }
    void NGCB_lookup_queue(LookupQueueState& q) override { event("queue " + toString(q)); }
    void NGCB_ack_update_trackdb(int t, GWCmdResult r, int total, int failed, int left) override {
        add("ack_update_trackdb", t, r,
            std::to_string(total) + " " + std::to_string(failed) + " " + std::to_string(left));
    }
    void NGCB_ack_lookup_service(int t, GWCmdResult r, std::string l, bool nl, std::string o, bool) override {
        add("ack_lookup_service", t, r, l + " " + std::to_string(nl) + " " + o);
    }
    void NGCB_lookup_service(LookupServiceState& s) override {
        event("service " + std::to_string(s.lastevent) + " " + std::to_string(s.state) + " " +
              std::to_string(s.textstatus.done));
    }

    // The first line since the last mark that begins with prefix, waited for; empty when none came.
    std::string waitFor(const std::string& prefix, int ms = interop::kWaitMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::string found;
        changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (size_t i = mark_; i < lines_.size(); ++i)
                if (lines_[i].compare(0, prefix.size(), prefix) == 0) return found = lines_[i], true;
            return false;
        });
        return found;
    }
    // Later waits look only at lines that arrive from now on.
    void mark() {
        std::lock_guard<std::mutex> lock(mutex_);
        mark_ = lines_.size();
    }

  private:
    void add(const char* op, int t, const GWCmdResult& r, const std::string& rest = "") {
        event(std::string(op) + " " + std::to_string(t) + " " + r.toString() +
              (rest.empty() ? "" : " " + rest));
    }
    void event(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    size_t mark_ = 0;
};

class PlayoutInterop : public interop::GatewayInterop {
  protected:
    ~PlayoutInterop() override { disconnect(); }

    // A library of three albums of three 200-second tracks, the first two by "Abba", zone P1.
    static orvosim::SimLibrary library() {
        orvosim::SimLibrary lib = orvosim::generateLibrary({3, 3, 16});
        for (orvosim::SimAlbum& a : lib.albums)
            for (orvosim::SimTrack& t : a.tracks) t.lengthSeconds = 200;
        lib.albums[0].artist = lib.albums[1].artist = "Abba";
        orvosim::SimZone zone;
        zone.name = "P1";
        lib.zones.push_back(zone);
        return lib;
    }
    void open() {
        connect(library());
        gateway_->GetDests(true, false, true);
        ASSERT_TRUE(listener_->waitReady());
        ASSERT_EQ(gateway_->numPOZ(), 1);
        zone_ = gateway_->getPOZ(0);
        zone_->setListener(&log_);
        gateway_->getNetGateway()->setListener(&log_);
    }
    std::string ok(const char* op, int id) { return std::string(op) + " " + std::to_string(id) + " <OK>"; }

    EventLog log_;  // declared before the gateway's owner so that it outlives the receive thread
    PlayoutGateway* zone_ = nullptr;
};

TEST_F(PlayoutInterop, AZoneIsPlayedLevelledSkippedAndFollowed) {
    open();
    const orvosim::SimAlbum album = sim_->library().albums[2];
    zone_->set_updates(true);
    zone_->set_updates_play_level(true);
    zone_->set_updates_source(true);
    ASSERT_NE(log_.waitFor("level 50 0 0"), "");  // the first read of the levels
    log_.mark();

    const int select = zone_->select_id(album.id, true, 0);
    EXPECT_EQ(log_.waitFor("ack_select_id " + std::to_string(select)),
              ok("ack_select_id", select) + " " + std::to_string(album.id) + " 1 3 MEDIA");
    EXPECT_NE(log_.waitFor("state 3"), "");
    EXPECT_NE(log_.waitFor("source 1"), "");
    EXPECT_EQ(
        log_.waitFor("track " + std::to_string(album.tracks[0].id)),
        "track " + std::to_string(album.tracks[0].id) + " 1 " + std::to_string(album.id) + " " + album.title);

    const int level = zone_->play_level(VC_SetToVal, 30, VC_ChangeRel, -2, VC_NoChange, false);
    EXPECT_EQ(log_.waitFor("ack_level"), ok("ack_level", level) + " 30 -2 0");
    EXPECT_NE(log_.waitFor("level 30 -2 0"), "");

    log_.mark();
    const int skip = zone_->play_skip(90, false);
    EXPECT_EQ(log_.waitFor("ack_skip"), ok("ack_skip", skip) + " 90");
    EXPECT_NE(log_.waitFor("position 90000"), "");

    log_.mark();
    const int next = zone_->skip_track(1);
    EXPECT_EQ(log_.waitFor("ack_skip_track"), ok("ack_skip_track", next) + " 2 3");
    EXPECT_NE(log_.waitFor("track " + std::to_string(album.tracks[1].id) + " 2"), "");

    log_.mark();
    zone_->play_pause();
    ASSERT_NE(log_.waitFor("state 2"), "");  // paused at position 0 reads as stopped
    log_.mark();
    zone_->play_skip(1000, true);  // past the end of track 2: track 3 from its start
    const std::string third = std::to_string(album.tracks[2].id);
    EXPECT_NE(log_.waitFor("track " + third + " 3"), "");
    log_.mark();
    const int beyond = zone_->skip_track(1);  // there is no fourth track
    EXPECT_EQ(log_.waitFor("ack_skip_track"),
              "ack_skip_track " + std::to_string(beyond) + " <WARNING> 1 01 No such track 3 3");
    zone_->play_skip(1000, true);  // past the last track's end: the zone stops at the end
    EXPECT_NE(log_.waitFor("state 5"), "");

    // Settled: the mirror holds what the updates said.
    log_.mark();
    const int stop = zone_->play_stop();
    ASSERT_NE(log_.waitFor("ack_stop " + std::to_string(stop)), "");
    int lvl = 0, bal = 0;
    bool mute = true;
    zone_->get_level(lvl, bal, mute);
    EXPECT_EQ(lvl, 30);
    EXPECT_EQ(bal, -2);
    EXPECT_EQ(zone_->get_track_data().TID, static_cast<int>(album.tracks[2].id));
    EXPECT_EQ(sim_->library().zones[0].level, 30);
}

TEST_F(PlayoutInterop, MatchPlayOfAnArtist) {
    open();
    zone_->set_updates(true);
    ASSERT_TRUE(gateway_->getBrowseGateway()->matchPlay(zone_, "abba", "ARTIST", true));
    ASSERT_NE(log_.waitFor("state 3"), "");
    const orvosim::SimLibrary lib = sim_->library();
    ASSERT_EQ(lib.playlists.size(), 1u);
    EXPECT_EQ(lib.playlists[0].name, std::string("\xFF\xFF\xFF\xFFTemp 1"));
    EXPECT_EQ(lib.playlists[0].trackIds.size(), 6u);
    EXPECT_EQ(lib.zones[0].containerId, lib.playlists[0].id);
    const std::string first = std::to_string(lib.albums[0].tracks[0].id);
    EXPECT_EQ(log_.waitFor("track " + first),
              "track " + first + " 1 " + std::to_string(lib.albums[0].id) + " artgen");
    // Nobody by that name: the count is 0, the zone's playlist is replaced by an empty one, and
    // nothing is played: the next request the server sees is the test's own.
    log_.mark();
    ASSERT_TRUE(gateway_->getBrowseGateway()->matchPlay(zone_, "Nobody", "ARTIST", false));
    for (int waited = 0; waited < interop::kWaitMs && !sim_->library().playlists[0].trackIds.empty();
         waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zone_->poll_mode();
    ASSERT_NE(log_.waitFor("mode"), "");
    const std::vector<std::string> asked = requests();
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ((std::vector<std::string>(asked.end() - 3, asked.end())),
              (std::vector<std::string>{"SEARCH COUNT", "SEARCH COMMIT", "STATUS MODE"}));
    EXPECT_TRUE(sim_->library().playlists[0].trackIds.empty());
    EXPECT_EQ(log_.waitFor("state", 0), "");
}

TEST_F(PlayoutInterop, TheOnlineStateAndLookupsQueuedAndCompleted) {
    open();
    NetGateway* net = gateway_->getNetGateway();
    net->set_updates_online(true);
    EXPECT_NE(log_.waitFor("online 3"), "");  // offline at first
    net->set_updates_lookup(true);
    net->set_updates_lookup_service(true);

    // Offline, a lookup of the whole database fails with its counts.
    const int early = net->do_lookup();
    EXPECT_EQ(log_.waitFor("ack_update_trackdb " + std::to_string(early)),
              "ack_update_trackdb " + std::to_string(early) + " <ERROR> 4 04 Not online 3 0 3");

    const int online = net->go_online(true);
    EXPECT_EQ(log_.waitFor("ack_go_online"), ok("ack_go_online", online) + " 1");
    EXPECT_EQ(log_.waitFor("online 2"), "online 2 1");

    log_.mark();
    const uint32_t album = sim_->library().albums[0].id;
    const int single = net->do_lookup_service(album, 1);
    EXPECT_EQ(log_.waitFor("ack_lookup_service"), ok("ack_lookup_service", single) + " 1 1 1");
    EXPECT_NE(log_.waitFor("service 1 1"), "");    // Queued, CONNECTING
    EXPECT_NE(log_.waitFor("service 7 0 1"), "");  // Finished, IDLE, one text item done
    EXPECT_TRUE(net->get_lookup_service_state().sessionEnded());

    log_.mark();
    const int all = net->do_lookup();
    EXPECT_EQ(log_.waitFor("ack_update_trackdb"), ok("ack_update_trackdb", all) + " 3 0 3");
    EXPECT_NE(log_.waitFor("queue LookupQueueState state LQ_active num_text 3"), "");
    EXPECT_NE(log_.waitFor("queue LookupQueueState state LQ_done num_text 0"), "");
    EXPECT_EQ(net->get_lookup_queue_state().state, LQ_done);
    EXPECT_EQ(net->online_state(), RCGW_ONLINE_YES);
    EXPECT_EQ(net->online_session_id(), "1");
}

}  // namespace
