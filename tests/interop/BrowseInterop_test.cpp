// The browse gateway against the simulated server: the album list in several pages, an album's
// tracks in several pages with the no-media marks, a track's details, and deletes with their faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BrowseGWCB.h"
#include "BrowseGateway.h"
#include "GatewayFixture.h"

namespace {

using orvosim::FaultAction;
using orvosim::FaultPlan;
using orvosim::RequestKind;

// One record serves album-list, track-listing and delete acknowledgements; fields a callback does
// not carry keep their defaults, and a cmdId of -1 is what the never-answered fault row expects
// from a wait that times out.
struct ListReply {
    int cmdId = -1;
    GWCmdResult result;
    uint32_t count = 0;
    bool eof = false;
    std::vector<BrowseItem> entries;
};

// compr starts at -1 so an unfilled reply cannot pass for a real format value of zero.
struct TrackReply {
    int cmdId = -1;
    GWCmdResult result;
    BrowseItem track, album;
    std::string artist, type;
    unsigned seconds = 0;
    int compr = -1;
};

// Records the browse results the application's browser relies on.
class BrowseRecorder final : public BrowseGWCB, private interop::ReplyLog {
  public:
    void BGCB_ack_list_media(int cmdId, GWCmdResult result, uint32_t count,
                             std::vector<BrowseItem>& entries) override {
        // The album-list acknowledgement carries no end flag, so eof is recorded as false.
        add(lists_, ListReply{cmdId, result, count, false, entries});
    }
    void BGCB_ack_media_tracks(int cmdId, GWCmdResult result, bool eof,
                               std::vector<BrowseItem>* entries) override {
        // A null entries pointer is stored as an empty list, so tests can compare sizes without
        // checking for null.
        add(lists_, ListReply{cmdId, result, 0, eof, entries ? *entries : std::vector<BrowseItem>()});
    }
    void BGCB_ack_track(int cmdId, GWCmdResult result, const BrowseItem& track, const std::string& artist,
                        const std::string& type, const RcHMS& length, int compr, bool /*full*/,
                        const BrowseItem& album, const RcHMS& /*albumLength*/, uint32_t /*total*/) override {
        // The length arrives as an RcHMS and is kept as total seconds; the full flag, album length
        // and total are dropped because no test checks them.
        add(tracks_, TrackReply{cmdId, result, track, album, artist, type, length.totalSeconds(), compr});
    }
    void BGCB_ack_delete(int cmdId, GWCmdResult result) override {
        // Delete acknowledgements reuse ListReply, and only cmdId and result mean anything here.
        add(deletes_, ListReply{cmdId, result, 0, false, {}});
    }

    // ms lets a caller shorten the wait, as FaultsInListings does for the listing that must never
    // complete.
    ListReply list(int cmdId, int ms = interop::kWaitMs) { return waitFor(lists_, cmdId, ms); }
    TrackReply track(int cmdId) { return waitFor(tracks_, cmdId); }
    ListReply removal(int cmdId) { return waitFor(deletes_, cmdId); }

  private:
    // Album lists and track listings share this vector, so list() finds either kind by its command
    // id.
    std::vector<ListReply> lists_;
    std::vector<TrackReply> tracks_;
    std::vector<ListReply> deletes_;
};

class BrowseInterop : public interop::GatewayInterop {
  protected:
    // The receive thread stops before the recorder goes.
    ~BrowseInterop() override { disconnect(); }

    // Connects, runs the start-up exchange and registers the recorder.
    void open(const orvosim::SimLibrary& lib, FaultPlan faults = FaultPlan()) {
        // The connection must exist before the start-up exchange, and the browse gateway is
        // fetched only after that exchange has succeeded.
        connect(lib, faults);
        ASSERT_TRUE(startup());
        browse_ = gateway_->getBrowseGateway();
        ASSERT_NE(nullptr, browse_);
        // Each open makes a fresh recorder, so replies recorded during an earlier connection in
        // the same test are not seen.
        recorder_ = std::make_unique<BrowseRecorder>();
        browse_->registerCB(recorder_.get());
    }
    // How many requests of word and first tag the server saw, e.g. ("SEARCH", "CACHE").
    size_t seen(const std::string& words) const {
        std::vector<std::string> all = requests();
        // requests() gives one string per request the server saw, and only exact matches of the
        // whole string are counted.
        return static_cast<size_t>(std::count(all.begin(), all.end(), words));
    }

    std::unique_ptr<BrowseRecorder> recorder_;  // made by open()
    BrowseGateway* browse_ = nullptr;
};

TEST_F(BrowseInterop, AlbumListOfSeveralPages) {
    orvosim::SimLibrary lib = orvosim::generateLibrary({40, 1, 1});
    // An entry that fills a page on its own once escaped.
    lib.albums[5].title = std::string(430, '<');
    open(lib);
    // A single call asks for the whole list; the gateway fetches the pages itself and delivers
    // every entry in one acknowledgement.
    const ListReply list = recorder_->list(browse_->doCacheListMedia("", false, 1, 999999));
    ASSERT_NE(-1, list.cmdId);
    EXPECT_EQ(GWCmdResult::OK, list.result.code);
    EXPECT_EQ(40u, list.count);
    ASSERT_EQ(40u, list.entries.size());
    for (size_t i = 0; i < lib.albums.size(); ++i) {
        SCOPED_TRACE(i);
        // idx is the 1-based position in the list, so entry i must carry i + 1.
        EXPECT_EQ(i + 1, list.entries[i].idx);
        EXPECT_EQ(lib.albums[i].id, list.entries[i].id);
        EXPECT_EQ(lib.albums[i].title, list.entries[i].name);
        EXPECT_EQ(lib.albums[i].artist, list.entries[i].artist);
        EXPECT_EQ(lib.albums[i].genre, list.entries[i].genre);
    }
    // One open, then one listing request per page of at most 1029 bytes.
    EXPECT_GE(seen("SEARCH CACHE"), 4u);
}

TEST_F(BrowseInterop, AlbumTracksOfSeveralPagesWithNoMediaMarks) {
    const orvosim::SimLibrary lib = orvosim::generateLibrary({3, 60, 1});
    open(lib);
    const orvosim::SimAlbum& album = lib.albums[2];
    const ListReply list = recorder_->list(browse_->searchMediaTracks(album.id, 1, 999, true));
    ASSERT_NE(-1, list.cmdId);
    EXPECT_EQ(GWCmdResult::OK, list.result.code);
    // eof set means the listing ran to its end rather than stopping after one page.
    EXPECT_TRUE(list.eof);
    ASSERT_EQ(album.tracks.size(), list.entries.size());
    for (size_t i = 0; i < album.tracks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i + 1, list.entries[i].num);
        EXPECT_EQ(album.tracks[i].id, list.entries[i].id);
        EXPECT_EQ(album.tracks[i].name, list.entries[i].name);
        // The no-media mark of each track must match its hasMedia flag in the generated library.
        EXPECT_EQ(album.tracks[i].hasMedia, list.entries[i].media);
    }
    // At least two listing requests show that the track listing crossed a page boundary.
    EXPECT_GE(seen("SEARCH MEDIA"), 2u);
}

TEST_F(BrowseInterop, EmptyAlbumAndEmptyLibrary) {
    const orvosim::SimLibrary lib = orvosim::generateLibrary({1, 0, 1});
    open(lib);
    const ListReply tracks = recorder_->list(browse_->searchMediaTracks(lib.albums[0].id, 1, 999, true));
    EXPECT_EQ(GWCmdResult::OK, tracks.result.code);
    EXPECT_TRUE(tracks.eof);
    EXPECT_TRUE(tracks.entries.empty());
    // Deleting the only album empties the library, so the next album list has no entries.
    ASSERT_EQ(GWCmdResult::OK, recorder_->removal(browse_->deleteMedia(lib.albums[0].id, true)).result.code);
    // The transcript is cleared so that seen() counts only the requests of the following listing.
    sim_->clearTranscript();
    const ListReply albums = recorder_->list(browse_->doCacheListMedia("", false, 1, 999999));
    EXPECT_EQ(GWCmdResult::OK, albums.result.code);
    EXPECT_EQ(0u, albums.count);
    EXPECT_TRUE(albums.entries.empty());
    EXPECT_EQ(1u, seen("SEARCH CACHE"));  // the open only
}

TEST_F(BrowseInterop, TrackDetails) {
    const orvosim::SimLibrary lib = orvosim::generateLibrary({2, 3, 1});
    open(lib);
    const orvosim::SimAlbum& album = lib.albums[1];
    const orvosim::SimTrack& t = album.tracks[2];
    const TrackReply reply = recorder_->track(browse_->searchTrack(t.id, false));
    ASSERT_NE(-1, reply.cmdId);
    EXPECT_EQ(GWCmdResult::OK, reply.result.code);
    EXPECT_EQ(t.id, reply.track.id);
    EXPECT_EQ(t.name, reply.track.name);
    EXPECT_EQ(album.artist, reply.artist);
    // The reply's RcHMS length, converted to seconds, must equal the track's length in seconds.
    EXPECT_EQ(t.lengthSeconds, reply.seconds);
    // compr must equal the numeric value of the track's format.
    EXPECT_EQ(static_cast<int>(t.format), reply.compr);
    EXPECT_EQ(album.id, reply.album.id);
    // An unknown track is an ERROR acknowledgement that still reaches the listener.
    EXPECT_EQ(GWCmdResult::ERROR, recorder_->track(browse_->searchTrack(0x01FFFFFF, false)).result.code);
}

// Ids are 32-bit numbers: the album list, the album's track listing and a track's details agree
// about an album whose id has the top bit set, and its track listing succeeds.
TEST_F(BrowseInterop, IdsOfThirtyTwoBitsStayWhole) {
    orvosim::SimLibrary lib = orvosim::generateLibrary({2, 2, 1});
    // With the top bit set, this id would turn negative if it were held anywhere as a signed
    // 32-bit number.
    lib.albums[1].id = 0xC0000001u;
    lib.albums[1].tracks[1].id = 0xFFFFFFF0u;
    open(lib);
    const ListReply albums = recorder_->list(browse_->doCacheListMedia("", false, 1, 999999));
    ASSERT_EQ(2u, albums.entries.size());
    EXPECT_EQ(0xC0000001u, albums.entries[1].id);
    // The id passed here is the one the gateway reported, so it must survive the album list
    // unchanged to find the album's tracks.
    const ListReply tracks = recorder_->list(browse_->searchMediaTracks(albums.entries[1].id, 1, 999, true));
    EXPECT_EQ(GWCmdResult::OK, tracks.result.code) << tracks.result.message;
    ASSERT_EQ(2u, tracks.entries.size());
    EXPECT_EQ(0xFFFFFFF0u, tracks.entries[1].id);
    const TrackReply track = recorder_->track(browse_->searchTrack(tracks.entries[1].id, false));
    EXPECT_EQ(GWCmdResult::OK, track.result.code);
    EXPECT_EQ(0xFFFFFFF0u, track.track.id);
    EXPECT_EQ(albums.entries[1].id, track.album.id);
}

TEST_F(BrowseInterop, DeletesAndFailingDeletes) {
    const orvosim::SimLibrary lib = orvosim::generateLibrary({3, 2, 1});
    FaultPlan plan;
    // With skip 0, the first album delete is refused; the retry on the same album then succeeds,
    // so the fault fires only once.
    ASSERT_TRUE(plan.add({RequestKind::DeleteAlbum, FaultAction::Error, 0, 1}));
    open(lib, plan);
    EXPECT_EQ(GWCmdResult::ERROR,
              recorder_->removal(browse_->deleteMedia(lib.albums[0].id, true)).result.code);
    EXPECT_EQ(GWCmdResult::OK, recorder_->removal(browse_->deleteMedia(lib.albums[0].id, true)).result.code);
    EXPECT_EQ(GWCmdResult::OK,
              recorder_->removal(browse_->deleteTrack(lib.albums[1].tracks[0].id)).result.code);
    // library() is read from the server after the deletes, so it shows what they actually removed.
    const orvosim::SimLibrary after = sim_->library();
    EXPECT_EQ(nullptr, after.findAlbum(lib.albums[0].id));
    ASSERT_NE(nullptr, after.findAlbum(lib.albums[1].id));
    // The second album started with two tracks, and one was deleted.
    EXPECT_EQ(1u, after.findAlbum(lib.albums[1].id)->tracks.size());
    const ListReply list = recorder_->list(browse_->doCacheListMedia("", false, 1, 999999));
    // Three albums less the one deleted leaves two in the listing.
    EXPECT_EQ(2u, list.entries.size());
}

// A fault on the second page of a listing: what reaches the listener.
TEST_F(BrowseInterop, FaultsInListings) {
    enum Outcome { kCompletes, kNeverCompletes };
    struct Row {
        const char* name;
        RequestKind kind;
        FaultAction action;
        // skip is how many requests of that kind pass before the fault; 1 puts it on the second
        // page.
        uint32_t skip;
        Outcome outcome;
        int code;            // result code when it completes
        bool firstPageOnly;  // entries: the first page's (else none)
    };
    // An open that is refused fails the listing before any page arrives, so its row expects no
    // entries.
    const Row rows[] = {
        {"open refused", RequestKind::CacheOpen, FaultAction::Error, 0, kCompletes, GWCmdResult::ERROR,
         false},
        {"album page refused", RequestKind::CacheList, FaultAction::Error, 1, kCompletes, GWCmdResult::ERROR,
         true},
        // An unreadable page ends the listing as a failure, never as a short success.
        {"album page unreadable", RequestKind::CacheList, FaultAction::Malformed, 1, kCompletes,
         GWCmdResult::ERROR, true},
        {"track page refused", RequestKind::AlbumTracks, FaultAction::Error, 1, kCompletes,
         GWCmdResult::ERROR, true},
        {"track page unreadable", RequestKind::AlbumTracks, FaultAction::Malformed, 1, kCompletes,
         GWCmdResult::ERROR, true},
        {"track page unanswered", RequestKind::AlbumTracks, FaultAction::NoReply, 1, kNeverCompletes, 0,
         false},
    };
    // Forty albums and sixty tracks are enough for either listing to need more than one page.
    const orvosim::SimLibrary lib = orvosim::generateLibrary({40, 60, 1});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaultPlan plan;
        ASSERT_TRUE(plan.add({row.kind, row.action, row.skip, 1}));
        // Each row opens a new connection with its own fault plan, and the disconnect at the end
        // of the loop closes it.
        open(lib, plan);
        // The CacheOpen and CacheList rows exercise the album list; the AlbumTracks rows exercise
        // the track listing.
        const bool albums = row.kind != RequestKind::AlbumTracks;
        const int id = albums ? browse_->doCacheListMedia("", false, 1, 999999)
                              : browse_->searchMediaTracks(lib.albums[0].id, 1, 999, true);
        // The row that must not complete waits only 300 ms, which is long enough to show that no
        // acknowledgement arrived without slowing the test.
        const ListReply reply = recorder_->list(id, row.outcome == kCompletes ? interop::kWaitMs : 300);
        if (row.outcome == kNeverCompletes) {
            EXPECT_EQ(-1, reply.cmdId);
        } else {
            ASSERT_EQ(id, reply.cmdId);
            EXPECT_EQ(row.code, reply.result.code);
            const size_t total = albums ? lib.albums.size() : lib.albums[0].tracks.size();
            if (row.firstPageOnly) {
                // Some entries, but fewer than the total, show that the failure is delivered
                // together with the first page's entries.
                EXPECT_GT(reply.entries.size(), 0u);
                EXPECT_LT(reply.entries.size(), total);
            } else {
                EXPECT_TRUE(reply.entries.empty());
            }
        }
        // Disconnecting before the next row's open stops the receive thread before open replaces
        // the recorder.
        disconnect();
    }
}

}  // namespace
