// The record gateway against the simulated server's CD drives: the drives found at start-up, the
// disc followed through its updates and queries, a recording driven to its end or aborted, the
// encodings, faults, and track-database updates from a server without CD drives.
// Listener calls run on the transport's receive thread; the test thread waits for them with a bound.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BrowseGWCB.h"
#include "BrowseGateway.h"
#include "GatewayFixture.h"
#include "RecordGWCB.h"
#include "RecordGateway.h"
#include "SimCdDrives.h"

namespace {

using orvosim::FaultAction;
using orvosim::FaultPlan;
using orvosim::RequestKind;

// One listener call of a record gateway or a browse gateway.
struct Event {
    std::string op;
    int cmdId = -1;
    int drive = 0;
    GWCmdResult result;
    int a = 0, b = 0, c = 0;  // see the operations below
    GWDest user;
    int state = -1;
    bool known = false;
    CDData data;
    std::vector<RecordEncoding> encodings;
    RecordProgress progress;
    TrackDBUpdate update;
};

// Records every call; the test thread waits for the n-th call of an operation.
class Recorder final : public RecordGWCB, public BrowseGWCB, private interop::ReplyLog {
  public:
    void RGCB_ack_record_cd(int id, int drive, GWCmdResult r, int total, int failed, int left) override {
        Event e = base("ack_record_cd", id, drive, r);
        e.a = total, e.b = failed, e.c = left;
        add(events_, e);
    }
    void RGCB_ack_record_stop(int id, int drive, GWCmdResult r) override {
        add(events_, base("ack_record_stop", id, drive, r));
    }
    void RGCB_ack_eject(int id, int drive, GWCmdResult r) override {
        add(events_, base("ack_eject", id, drive, r));
    }
    void RGCB_ack_updates_cd(int id, int drive, GWCmdResult r) override {
        add(events_, base("ack_updates_cd", id, drive, r));
    }
    void RGCB_ack_updates_record(int id, int drive, GWCmdResult r) override {
        add(events_, base("ack_updates_record", id, drive, r));
    }
    void RGCB_ack_encodings(int id, int drive, GWCmdResult r,
                            const std::vector<RecordEncoding>& list) override {
        Event e = base("ack_encodings", id, drive, r);
        e.encodings = list;
        add(events_, e);
    }
    void RGCB_ack_cd_data(int id, int drive, GWCmdResult r, bool known, uint32_t mediaId,
                          const CDData& d) override {
        Event e = base("ack_cd_data", id, drive, r);
        e.known = known, e.b = mediaId, e.data = d;
        add(events_, e);
    }
    void RGCB_cd_changed(int drive, int type, uint32_t mediaId) override {
        Event e = base("cd_changed", -1, drive, GWCmdResult());
        e.a = type, e.b = mediaId;
        add(events_, e);
    }
    void RGCB_cd_info(int drive, int flags, int type, uint32_t mediaId, const GWDest& user,
                      const int& state) override {
        Event e = base("cd_info", -1, drive, GWCmdResult());
        e.a = type, e.b = mediaId, e.c = flags, e.user = user, e.state = state;
        add(events_, e);
    }
    void RGCB_record_state(int drive, int state) override {
        Event e = base("record_state", -1, drive, GWCmdResult());
        e.state = state;
        add(events_, e);
    }
    void RGCB_record_progress(int drive, const RecordProgress& p) override {
        Event e = base("record_progress", -1, drive, GWCmdResult());
        e.progress = p;
        add(events_, e);
    }
    void RGCB_trackdb_update(int drive, const TrackDBUpdate& u) override {
        Event e = base("trackdb_update", -1, drive, GWCmdResult());
        e.update = u;
        add(events_, e);
    }
    void BGCB_trackdb_update(const TrackDBUpdate& u) override {
        Event e = base("browse_trackdb_update", -1, 0, GWCmdResult());
        e.update = u;
        add(events_, e);
    }
    void BGCB_ack_trackdb_updates(int id, GWCmdResult r) override {
        add(events_, base("ack_trackdb_updates", id, 0, r));
    }
    void BGCB_ack_delete(int id, GWCmdResult r) override { add(events_, base("ack_delete", id, 0, r)); }

    // The n-th call (from 1) of op, waited for; op is empty in the result when it did not come.
    Event nth(const std::string& op, size_t n, int ms = interop::kWaitMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        Event found;
        changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            size_t seen = 0;
            for (const Event& e : events_)
                if (e.op == op && ++seen == n) return found = e, true;
            return false;
        });
        return found;
    }
    // The acknowledgement op of command id, waited for.
    Event ack(const std::string& op, int id, int ms = interop::kWaitMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        Event found;
        changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (const Event& e : events_)
                if (e.op == op && e.cmdId == id) return found = e, true;
            return false;
        });
        return found;
    }
    size_t count(const std::string& op) {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (const Event& e : events_) n += e.op == op;
        return n;
    }

  private:
    static Event base(const char* op, int id, int drive, const GWCmdResult& r) {
        Event e;
        e.op = op;
        e.cmdId = id;
        e.drive = drive;
        e.result = r;
        return e;
    }
    std::vector<Event> events_;
};

class RecordInterop : public interop::GatewayInterop {
  protected:
    ~RecordInterop() override { disconnect(); }  // the receive thread stops before the recorder goes

    // A library with two drives, a disc of three tracks in drive 1.
    orvosim::SimLibrary withDisc(const std::string& protocol = "1.4") {
        orvosim::SimLibrary lib = orvosim::generateLibrary({2, 2, 16});
        lib.protocolVersion = protocol;
        lib.cdDrives = 2;
        disc_ = static_cast<int>(orvosim::loadAudioCd(lib, 1, "Abbey", "B", 3));
        return lib;
    }
    // Connects, runs the start-up exchange and listens to drive 1 and the browse gateway.
    void open(const orvosim::SimLibrary& lib, FaultPlan faults = FaultPlan()) {
        connect(lib, faults);
        ASSERT_TRUE(startup());
        recorder_ = std::make_unique<Recorder>();
        if (gateway_->numRG() > 0) {
            rg_ = gateway_->currentRG();
            rg_->set_listener(recorder_.get());
        }
        gateway_->getBrowseGateway()->registerCB(recorder_.get());
    }

    // Switches drive 1's record updates on and waits until the record-state query that follows has
    // reached the server: the simulated recording moves on with every request, so a test counts them.
    void recordUpdatesOn() {
        EXPECT_EQ(GWCmdResult::OK, recorder_->ack("ack_updates_record", rg_->set_updates(true)).result.code);
        auto queried = [this] {
            for (const auto& e : sim_->transcript())
                if (e.word == "STATUS" && e.fields.size() == 2 && e.fields[1].first == "RECORD") return true;
            return false;
        };
        for (int waited = 0; !queried() && waited < interop::kWaitMs; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(queried());
    }

    std::unique_ptr<Recorder> recorder_;
    RecordGateway* rg_ = nullptr;
    int disc_ = 0;
};

TEST_F(RecordInterop, StartupCreatesARecordGatewayPerDrive) {
    open(withDisc());
    EXPECT_EQ(2, listener_->drives());
    ASSERT_EQ(2, gateway_->numRG());
    EXPECT_EQ(1, gateway_->getRG(1)->drive());
    EXPECT_EQ(2, gateway_->getRG(2)->drive());
    EXPECT_EQ(gateway_->getRG(1), gateway_->currentRG());
    EXPECT_EQ(CD_STOPPED, rg_->record_state());
    EXPECT_EQ(CD_NONE, rg_->cd_type());
}

TEST_F(RecordInterop, TheDiscIsFollowed) {
    open(withDisc());
    const int sub = rg_->set_updates_cd(true, false);
    EXPECT_EQ(GWCmdResult::OK, recorder_->ack("ack_updates_cd", sub).result.code);
    // The subscription is followed by the drive's status.
    Event info = recorder_->nth("cd_info", 1);
    EXPECT_EQ(7, info.c);
    EXPECT_EQ(CD_AUDIO, info.a);
    EXPECT_EQ(disc_, info.b);
    EXPECT_EQ(CD_STOPPED, info.state);
    EXPECT_EQ(GWDest(3, 0), info.user);

    const int data = rg_->get_cddata(true);
    Event cd = recorder_->ack("ack_cd_data", data);
    ASSERT_EQ("ack_cd_data", cd.op);
    EXPECT_EQ(GWCmdResult::OK, cd.result.code);
    EXPECT_TRUE(cd.known);
    EXPECT_EQ(disc_, cd.b);
    EXPECT_EQ("Abbey", cd.data.name);
    EXPECT_EQ("B", cd.data.artist);
    ASSERT_EQ(3u, cd.data.tracks.size());
    EXPECT_EQ("Track 2", cd.data.tracks[1].name);
    EXPECT_FALSE(cd.data.mediapresent());

    // Opening the tray takes the disc away; closing it brings it back.
    EXPECT_EQ(GWCmdResult::OK, recorder_->ack("ack_eject", rg_->eject_cd(true, false)).result.code);
    Event gone = recorder_->nth("cd_info", 2);
    EXPECT_EQ(CD_NONE, gone.a);
    EXPECT_EQ(5, gone.c);  // type and state
    EXPECT_EQ(0, recorder_->nth("cd_changed", 2).b);
    EXPECT_EQ(GWCmdResult::OK, recorder_->ack("ack_eject", rg_->eject_cd(false, true)).result.code);
    Event back = recorder_->nth("cd_info", 3);
    EXPECT_EQ(CD_AUDIO, back.a);
    EXPECT_EQ(disc_, back.b);
    EXPECT_EQ(5, back.c);

    // The empty drive has no disc to tell of.
    gateway_->getRG(2)->set_listener(recorder_.get());
    Event empty = recorder_->ack("ack_cd_data", gateway_->getRG(2)->get_cddata(true));
    EXPECT_EQ(2, empty.drive);
    EXPECT_EQ(GWCmdResult::OK, empty.result.code);
    EXPECT_FALSE(empty.known);
}

// The per-drive subscription of newer servers is not known to older ones: the gateway uses the
// tray and disc subscriptions there, and follows the tray.
TEST_F(RecordInterop, OlderServersReportTheTray) {
    open(withDisc("1.2"));
    EXPECT_EQ(GWCmdResult::OK,
              recorder_->ack("ack_updates_cd", rg_->set_updates_cd(true, false)).result.code);
    EXPECT_EQ(CD_AUDIO, recorder_->nth("cd_info", 1).a);
    EXPECT_EQ(GWCmdResult::OK, recorder_->ack("ack_eject", rg_->eject_cd(true, true)).result.code);
    Event gone = recorder_->nth("cd_info", 2);
    EXPECT_EQ(CD_NONE, gone.a);
    EXPECT_EQ(1, gone.c);
    // Closing the tray reports a disc, which the gateway asks about.
    EXPECT_EQ(GWCmdResult::OK, recorder_->ack("ack_eject", rg_->eject_cd(false, false)).result.code);
    Event back = recorder_->nth("cd_info", 3);
    EXPECT_EQ(CD_AUDIO, back.a);
    EXPECT_EQ(7, back.c);
    EXPECT_EQ(disc_, back.b);
}

// A recording started, followed through its progress to its end, and the tracks found recorded.
TEST_F(RecordInterop, ARecordingIsDrivenAndFollowed) {
    open(withDisc());
    BrowseGateway* browse = gateway_->getBrowseGateway();
    EXPECT_EQ(GWCmdResult::OK,
              recorder_->ack("ack_trackdb_updates", browse->setTrackDBUpdates(true, 7)).result.code);
    recordUpdatesOn();
    const int start = rg_->record_start(1, 0, 0);
    Event started = recorder_->ack("ack_record_cd", start);
    EXPECT_EQ(GWCmdResult::OK, started.result.code);
    EXPECT_EQ(3, started.a);
    EXPECT_EQ(0, started.b);
    EXPECT_EQ(3, started.c);
    EXPECT_EQ(CD_RECORDING, recorder_->nth("record_state", 1).state);
    for (int track = 1; track <= 3; ++track) {
        SCOPED_TRACE(track);
        Event p = recorder_->nth("record_progress", static_cast<size_t>(track));
        ASSERT_EQ("record_progress", p.op);
        EXPECT_EQ(track, p.progress.trindex);
        EXPECT_EQ(track, p.progress.tnum);
        EXPECT_EQ(3, p.progress.ttotal);
        EXPECT_EQ(180 + track, p.progress.tleft);
        rg_->record_status();  // each request moves the simulated recording on by a track
    }
    EXPECT_EQ(CD_STOPPED, recorder_->nth("record_state", 2).state);
    Event recorded = recorder_->nth("trackdb_update", 1);
    EXPECT_EQ(TDBU_RECORD, recorded.update.update_type);
    EXPECT_EQ(static_cast<uint32_t>(disc_), recorded.update.mediaid);
    EXPECT_EQ(1u, recorded.update.items_changed);
    Event browsed = recorder_->nth("browse_trackdb_update", 1);
    EXPECT_EQ(TDBU_RECORD, browsed.update.update_type);
    EXPECT_EQ(static_cast<uint32_t>(disc_), browsed.update.mediaid);

    Event cd = recorder_->ack("ack_cd_data", rg_->get_cddata(true));
    ASSERT_EQ(3u, cd.data.tracks.size());
    for (const CDTrack& t : cd.data.tracks) EXPECT_TRUE(t.mediaPresent) << t.name;
    const orvosim::SimLibrary after = sim_->library();
    const orvosim::SimAlbum* album = after.findAlbum(static_cast<uint32_t>(disc_));
    ASSERT_TRUE(album);
    EXPECT_TRUE(album->tracks[2].hasMedia);
    transport_->stop();  // the mirror is read once the receive thread has ended
    EXPECT_EQ(CD_STOPPED, rg_->record_state());
    EXPECT_EQ(3, rg_->progress().trindex);
}

TEST_F(RecordInterop, ARecordingIsAborted) {
    open(withDisc());
    recordUpdatesOn();
    EXPECT_EQ(2, recorder_->ack("ack_record_cd", rg_->record_start({false, true, true}, 3)).c);
    EXPECT_EQ(CD_RECORDING, recorder_->nth("record_state", 1).state);
    EXPECT_EQ(2, recorder_->nth("record_progress", 1).progress.trindex);
    EXPECT_EQ(GWCmdResult::OK, recorder_->ack("ack_record_stop", rg_->record_stop()).result.code);
    EXPECT_EQ(CD_STOPPED, recorder_->nth("record_state", 2).state);
    // Stopping again is refused, and the refusal reaches the listener.
    Event again = recorder_->ack("ack_record_stop", rg_->record_stop());
    EXPECT_EQ(GWCmdResult::ERROR, again.result.code);
    EXPECT_EQ(4, again.result.num);
    const orvosim::SimLibrary after = sim_->library();
    const orvosim::SimAlbum* album = after.findAlbum(static_cast<uint32_t>(disc_));
    ASSERT_TRUE(album);
    EXPECT_FALSE(album->tracks[1].hasMedia);  // aborted before its end
}

TEST_F(RecordInterop, EncodingsOfNewerAndOlderServers) {
    for (const char* protocol : {"1.4", "1.2"}) {
        SCOPED_TRACE(protocol);
        open(withDisc(protocol));
        Event e = recorder_->ack("ack_encodings", rg_->get_encodings());
        ASSERT_EQ("ack_encodings", e.op);
        EXPECT_EQ(GWCmdResult::OK, e.result.code);
        ASSERT_EQ(3u, e.encodings.size());
        std::vector<int> ids, rptypes;
        for (const RecordEncoding& r : e.encodings) ids.push_back(r.id), rptypes.push_back(r.rptype);
        EXPECT_EQ((std::vector<int>{2, 3, 4}), ids);
        // Older servers do not tell the uses apart.
        const std::vector<int> uses =
            std::string(protocol) == "1.4" ? std::vector<int>{3, 3, 1} : std::vector<int>{3, 3, 3};
        EXPECT_EQ(uses, rptypes);
        const RecordEncoding& small = e.encodings[2];
        EXPECT_EQ("MP3", small.type);
        EXPECT_EQ(128, small.bps);
        EXPECT_EQ(RecordEncoding::MODE_VBR, small.mode);
        EXPECT_EQ(RecordEncoding::CHANMODE_STEREO, small.chanmode);
        EXPECT_EQ("Small", small.hint);
        disconnect();
    }
}

TEST_F(RecordInterop, FaultsReachTheListener) {
    FaultPlan plan;
    ASSERT_TRUE(plan.add({RequestKind::Record, FaultAction::Error}));
    ASSERT_TRUE(plan.add({RequestKind::ComprDetails, FaultAction::Error, 1, 1}));
    ASSERT_TRUE(plan.add({RequestKind::CdMedia, FaultAction::Malformed}));
    open(withDisc(), plan);
    Event refused = recorder_->ack("ack_record_cd", rg_->record_start(1, 0, 0));
    EXPECT_EQ(GWCmdResult::ERROR, refused.result.code);
    EXPECT_EQ(5, refused.result.num);
    EXPECT_EQ("05 Simulated failure", refused.result.message);
    Event encodings = recorder_->ack("ack_encodings", rg_->get_encodings());
    EXPECT_EQ(GWCmdResult::ERROR, encodings.result.code);
    // An unreadable reply completes nothing: the request's own wait must end it.
    const int data = rg_->get_cddata(true);
    EXPECT_EQ("", recorder_->ack("ack_cd_data", data, 300).op);
    EXPECT_EQ(0u, recorder_->count("record_state"));
}

// Without CD drives, track-database updates still reach the browse gateway.
TEST_F(RecordInterop, ServerWithoutCdDrivesDeliversTrackDBUpdates) {
    orvosim::SimLibrary lib = orvosim::generateLibrary({2, 2, 16});
    lib.cdDrives = 0;
    open(lib);
    EXPECT_EQ(0, listener_->drives());
    EXPECT_EQ(nullptr, gateway_->currentRG());
    BrowseGateway* browse = gateway_->getBrowseGateway();
    EXPECT_EQ(GWCmdResult::OK,
              recorder_->ack("ack_trackdb_updates", browse->setTrackDBUpdates(true, 7)).result.code);
    const uint32_t album = lib.albums[1].id;
    EXPECT_EQ(GWCmdResult::OK, recorder_->ack("ack_delete", browse->deleteMedia(album, true)).result.code);
    Event deleted = recorder_->nth("browse_trackdb_update", 1);
    ASSERT_EQ("browse_trackdb_update", deleted.op);
    EXPECT_EQ(TDBU_DELETE, deleted.update.update_type);
    EXPECT_EQ(album, deleted.update.mediaid);
    EXPECT_EQ(7u, deleted.update.items_changed);
}

// Composites continue and complete on the receive thread while the test thread sends more; also run
// under ThreadSanitizer.
class RecordInteropConcurrency : public RecordInterop {};

TEST_F(RecordInteropConcurrency, CompositesCompleteWhileTheCallerSends) {
    open(withDisc());
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const int encodings = rg_->get_encodings();
        const int data = rg_->get_cddata(true);
        const int updates = rg_->set_updates_cd(round % 2 == 0, round % 3 == 0);
        Event e = recorder_->ack("ack_encodings", encodings);
        EXPECT_EQ(3u, e.encodings.size());
        EXPECT_EQ(3u, recorder_->ack("ack_cd_data", data).data.tracks.size());
        EXPECT_EQ(GWCmdResult::OK, recorder_->ack("ack_updates_cd", updates).result.code);
    }
}

}  // namespace
