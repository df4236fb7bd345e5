// orvo::PlayerSession against the simulated server's player-message port: every operation the
// application uses, the file transfers compared byte for byte, and the server's faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ComsSettings.h"
#include "InteropSim.h"
#include "LibraryGenerator.h"
#include "PlayerSession.h"
#include "TempFolder.h"
#include "TransferController.h"

namespace {

using orvosim::FaultAction;
using orvosim::FaultPlan;
using orvosim::RequestKind;

class PlayerSessionInterop : public ::testing::Test {
  protected:
    // The socket time-out is set for the whole program here. The destructor closes the session
    // before it restores the default settings.
    PlayerSessionInterop() { orvo::comsSettings().socketTimeoutMs = 2000; }
    ~PlayerSessionInterop() override {
        session_.close();
        orvo::comsSettings() = orvo::ComsSettings();
    }

    // Starts the server and connects the session to it.
    void start(orvosim::SimLibrary lib, FaultPlan faults = FaultPlan(),
               orvosim::SimOptions options = orvosim::SimOptions()) {
        sim_ = interop::startSim(std::move(lib), faults, options);
        ASSERT_TRUE(sim_);
        ASSERT_EQ(0, session_.connect(server()));
    }
    orvo::ServerInfo server() const {
        // Only the address is filled in, in host byte order; the session's connect needs nothing
        // else from ServerInfo.
        orvo::ServerInfo info;
        info.address = interop::hostOrder(sim_->options().address);
        return info;
    }
    // Waits (bounded) until the server has ended a player-message connection, after a ByeMessage
    // say, so that the transcript holds everything the client sent on it.
    void awaitServerClose() {
        // Returns at the first "<close>" on the player-message channel, polling every 5 ms up to
        // interop::kWaitMs, and reports a failure without ending the test.
        for (int waited = 0; waited < interop::kWaitMs; waited += 5) {
            for (const auto& e : sim_->transcript())
                if (e.channel == orvosim::Channel::PlayerMessages && e.word == "<close>") return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the server did not close the connection";
    }
    // The player-message requests the server saw, as type names.
    std::vector<std::string> requests() const {
        std::vector<std::string> words;
        for (const auto& e : sim_->transcript())
            if (e.channel == orvosim::Channel::PlayerMessages && e.word[0] != '<') words.push_back(e.word);
        return words;
    }

    orvo::PlayerSession session_;
    std::unique_ptr<orvosim::SimServer> sim_;
    TempFolder dir_;
};

TEST_F(PlayerSessionInterop, CreatesUploadsDownloadsAndLooksUp) {
    orvosim::SimLibrary lib = orvosim::generateLibrary({3, 2, 3000});
    lib.freeKiB = 123456;
    start(lib);

    uint32_t kib = 0;
    ASSERT_EQ(0, session_.getFreeSpace(&kib));
    EXPECT_EQ(123456u, kib);
    EXPECT_EQ(2, session_.protocolRevision());

    // Titles with a byte above 127, angle brackets, a percent sign and a backslash are read back
    // from the server's library after close, to show that each one arrives unchanged.
    const uint32_t artist = session_.createArtist("Caf\xE9 Trio", "Caf\xE9 Trio");
    ASSERT_NE(0u, artist);
    const uint32_t album =
        session_.createAlbum("Live <at> 100%", "Live <at> 100%", "a1b2c3d4", "Jazz", "Modern Jazz", artist);
    ASSERT_NE(0u, album);

    // An upload of several chunks, then its download: the same bytes come back.
    std::string media;
    // 70001 bytes is enough for the upload to need several chunks. The i / 256 term makes each
    // 256-byte run differ from the one before.
    for (int i = 0; i < 70001; ++i) media.push_back(static_cast<char>(i * 7 + i / 256));
    TempFolder::Write(dir_ / "up.bin", media);
    orvo::TransferController controller(7, interop::kWaitMs);
    // The format 4 and the length 215 passed here are the values checked on the server's stored
    // track below.
    const uint32_t track =
        session_.addTrack(album, "Night \\ Day", "Night \\ Day", (dir_ / "up.bin").c_str(), artist, 4,
                          static_cast<uint32_t>(media.size()), 215, true, &controller);
    ASSERT_NE(0u, track);
    ASSERT_TRUE(session_.getTrackFile((dir_ / "down.bin").c_str(), track, &controller))
        << session_.lastError();
    EXPECT_EQ(media, TempFolder::Read(dir_ / "down.bin"));

    // A generated track, sent by the server in chunks of its own size.
    const orvosim::SimTrack& generated = lib.albums[0].tracks[0];
    ASSERT_TRUE(generated.hasMedia);
    ASSERT_TRUE(session_.getTrackFile((dir_ / "gen.bin").c_str(), generated.id, &controller));
    EXPECT_EQ(generated.media, TempFolder::Read(dir_ / "gen.bin"));

    // checkCddb finds both the id given to createAlbum and the generated album's id, and does not
    // find an id that no album has.
    EXPECT_TRUE(session_.checkCddb("a1b2c3d4"));
    EXPECT_TRUE(session_.checkCddb(lib.albums[0].cddbId.c_str()));
    EXPECT_FALSE(session_.checkCddb("ffffffff"));
    // setLookupInfo replaces the album's id. getCddbId then returns kCddbNotFound for an album
    // number no album has, and kCddbBufferTooSmall when the buffer is 8 bytes, because "0badcafe"
    // needs 8 characters plus a terminating NUL, which is 9.
    EXPECT_TRUE(session_.setLookupInfo(album, "0badcafe", 0));
    char cddb[16] = {};
    ASSERT_EQ(0, session_.getCddbId(album, cddb, sizeof cddb));
    EXPECT_STREQ("0badcafe", cddb);
    EXPECT_EQ(orvo::PlayerSession::kCddbNotFound, session_.getCddbId(0x06FFFFFF, cddb, sizeof cddb));
    EXPECT_EQ(orvo::PlayerSession::kCddbBufferTooSmall, session_.getCddbId(album, cddb, 8));

    // Changes made on the session stay pending until close, which sends the EndChangesMessage and
    // ByeMessage seen at the end of the expected list.
    EXPECT_TRUE(session_.changesPending());
    ASSERT_EQ(0, session_.close());
    EXPECT_FALSE(session_.changesPending());
    awaitServerClose();

    const orvosim::SimLibrary after = sim_->library();
    const orvosim::SimAlbum* made = after.findAlbum(album);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("Live <at> 100%", made->title);
    EXPECT_EQ("Caf\xE9 Trio", made->artist);
    EXPECT_EQ("Jazz", made->genre);
    EXPECT_EQ("Modern Jazz", made->subGenre);
    EXPECT_EQ("0badcafe", made->cddbId);
    ASSERT_EQ(1u, made->tracks.size());
    EXPECT_EQ("Night \\ Day", made->tracks[0].name);
    EXPECT_EQ(4u, made->tracks[0].format);
    EXPECT_EQ(215u, made->tracks[0].lengthSeconds);
    EXPECT_EQ(media, made->tracks[0].media);

    // FileData and AckMessage are filtered out because their number depends on chunk sizes. The
    // third CddbIdRequest comes from the call with the 8-byte buffer, so that call still asks the
    // server before it fails.
    const std::vector<std::string> expected{"FreeSpaceRequest",  "CreateArtistRequest", "CreateAlbumRequest",
                                            "AddTrackRequest",   "TrackFileRequest",    "TrackFileRequest",
                                            "CheckCddbRequest",  "CheckCddbRequest",    "CheckCddbRequest",
                                            "LookupInfoRequest", "CddbIdRequest",       "CddbIdRequest",
                                            "CddbIdRequest",     "EndChangesMessage",   "ByeMessage"};
    std::vector<std::string> seen;
    for (const std::string& w : requests())
        if (w != "FileData" && w != "AckMessage") seen.push_back(w);
    EXPECT_EQ(expected, seen);
    // Each CreateAlbumRequest carries rev "2", the revision protocolRevision reported for this
    // server.
    for (const auto& e : sim_->transcript()) {
        if (e.word == "CreateAlbumRequest") {
            EXPECT_EQ("2", e.field("rev"));
        }
    }
}

TEST_F(PlayerSessionInterop, EmptyAndMissingMedia) {
    orvosim::SimLibrary lib = orvosim::generateLibrary({7, 1, 100});
    // Album 6's first track has no media ((6 + 1) % 7 == 0); album 1's gets an empty file.
    lib.albums[0].tracks[0].media.clear();
    start(lib);
    ASSERT_FALSE(lib.albums[5].tracks[0].hasMedia);
    // A track without media fails the download with the server's data value in lastError, and the
    // target file reads back empty.
    EXPECT_FALSE(session_.getTrackFile((dir_ / "none.bin").c_str(), lib.albums[5].tracks[0].id, nullptr));
    EXPECT_EQ("Message data is -1", session_.lastError());
    EXPECT_TRUE(TempFolder::Read(dir_ / "none.bin").empty());

    // A 0-byte file: no chunks either way, each side still acknowledges.
    EXPECT_TRUE(session_.getTrackFile((dir_ / "empty.bin").c_str(), lib.albums[0].tracks[0].id, nullptr));
    // The upload is given an empty file and a size of 0, so the server must store a track whose
    // media is empty.
    TempFolder::Write(dir_ / "empty-up.bin", "");
    const uint32_t track = session_.addTrack(lib.albums[1].id, "Silence", "Silence",
                                             (dir_ / "empty-up.bin").c_str(), 0, 3, 0, 0, false, nullptr);
    EXPECT_NE(0u, track);
    // The session is still in step with the server.
    uint32_t kib = 0;
    EXPECT_EQ(0, session_.getFreeSpace(&kib));
}

TEST_F(PlayerSessionInterop, RevisionOneServer) {
    orvosim::SimLibrary lib = orvosim::generateLibrary({1, 1, 10});
    lib.revision = 1;
    start(lib);
    // The sub-genre "ignored" is replaced by the text of the genre row on the server, which is
    // "General Reggae" for "World".
    const uint32_t album = session_.createAlbum("Old", "Old", "", "World", "ignored", lib.albums[0].artistId);
    ASSERT_NE(0u, album);
    EXPECT_EQ(1, session_.protocolRevision());
    // Revision 1 carries the genre as a table index; the server reads back the row's texts.
    const orvosim::SimLibrary after = sim_->library();
    const orvosim::SimAlbum* made = after.findAlbum(album);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("World", made->genre);
    EXPECT_EQ("General Reggae", made->subGenre);
    EXPECT_TRUE(session_.setLookupInfo(album, "12345678", 0));
    EXPECT_FALSE(session_.getTrackFile((dir_ / "x.bin").c_str(), lib.albums[0].tracks[0].id, nullptr));
    // Only these two requests reach the server: at revision 1, setLookupInfo and getTrackFile send
    // nothing.
    EXPECT_EQ((std::vector<std::string>{"FreeSpaceRequest", "CreateAlbumRequest"}), requests());
    EXPECT_EQ("1", sim_->transcript().back().field("rev"));
}

// One fault per row: what the session reports, and that it does not hang.
TEST_F(PlayerSessionInterop, Faults) {
    const orvosim::SimLibrary lib = orvosim::generateLibrary({2, 2, 5000});
    // Each action gets a fresh server with faults on FreeSpace, CreateArtist and CddbId requests.
    // The close and stop at the end of the loop body clear the way for the next round.
    for (auto action : {FaultAction::Error, FaultAction::Malformed, FaultAction::Drop}) {
        SCOPED_TRACE(orvosim::faultActionName(action));
        FaultPlan plan;
        ASSERT_TRUE(plan.add({RequestKind::FreeSpace, action}));
        ASSERT_TRUE(plan.add({RequestKind::CreateArtist, action}));
        ASSERT_TRUE(plan.add({RequestKind::CddbId, action}));
        start(lib, plan);
        uint32_t kib = 0;
        EXPECT_EQ(orvo::PlayerSession::kOtherFailure, session_.getFreeSpace(&kib));
        // kib starts at 0, so 999999 shows that getFreeSpace wrote that value when the request
        // failed.
        EXPECT_EQ(999999u, kib);
        if (action == FaultAction::Error) {
            // The ErrorReply was read whole: the next request is answered in step.
            EXPECT_EQ(0u, session_.createArtist("x", "x"));
            char cddb[16];
            EXPECT_NE(0, session_.getCddbId(lib.albums[0].id, cddb, sizeof cddb));
            EXPECT_TRUE(session_.checkCddb(lib.albums[0].cddbId.c_str()));
        }
        session_.close();
        sim_->stop();
    }
}

TEST_F(PlayerSessionInterop, ErrorAtEndOfChangesFailsClose) {
    FaultPlan plan;
    ASSERT_TRUE(plan.add({RequestKind::EndChanges, FaultAction::Error}));
    start(orvosim::generateLibrary({1, 1, 10}), plan);
    ASSERT_NE(0u, session_.createArtist("a", "a"));
    // The error reply to EndChangesMessage makes close fail with the server's message in
    // lastError, and the changes stay pending.
    EXPECT_EQ(orvo::PlayerSession::kProtocolFailure, session_.close());
    EXPECT_NE(std::string::npos, session_.lastError().find("Simulated failure")) << session_.lastError();
    EXPECT_TRUE(session_.changesPending());
}

TEST_F(PlayerSessionInterop, DownloadCutOrStalledMidTransfer) {
    const orvosim::SimLibrary lib = orvosim::generateLibrary({1, 1, 50000});
    // With a 50000-byte track in 10000-byte chunks, the cut comes before the first chunk (0), on
    // the boundary after two chunks (20000), or inside the last chunk (49999). Only the stall at
    // 20000 has its message checked.
    for (auto action : {FaultAction::DropMidTransfer, FaultAction::StallMidTransfer}) {
        for (uint32_t atByte : {0u, 20000u, 49999u}) {
            SCOPED_TRACE(std::string(orvosim::faultActionName(action)) + " at " + std::to_string(atByte));
            FaultPlan plan;
            ASSERT_TRUE(plan.add({RequestKind::TrackFile, action, 0, 0, atByte}));
            orvosim::SimOptions options;
            options.chunkSize = 10000;
            start(lib, plan, options);
            orvo::TransferController controller(10, 300);
            EXPECT_FALSE(
                session_.getTrackFile((dir_ / "cut.bin").c_str(), lib.albums[0].tracks[0].id, &controller));
            EXPECT_FALSE(session_.lastError().empty());
            // A stall between two chunks is the controller's time-out.
            if (action == FaultAction::StallMidTransfer && atByte == 20000) {
                EXPECT_EQ("Transfer timed out", session_.lastError());
            }
            session_.close();
            sim_->stop();
        }
    }
}

TEST_F(PlayerSessionInterop, DownloadOfChunksWithNoBytesFails) {
    const orvosim::SimLibrary lib = orvosim::generateLibrary({1, 1, 50000});
    FaultPlan plan;
    // From byte 20000 the server sends FileData chunks that carry no bytes, and the download must
    // fail rather than wait for data that never comes.
    ASSERT_TRUE(plan.add({RequestKind::TrackFile, FaultAction::EmptyChunksMidTransfer, 0, 0, 20000}));
    orvosim::SimOptions options;
    options.chunkSize = 10000;
    start(lib, plan, options);
    orvo::TransferController controller(10, 300);
    EXPECT_FALSE(
        session_.getTrackFile((dir_ / "empty.bin").c_str(), lib.albums[0].tracks[0].id, &controller));
    EXPECT_NE(session_.lastError().find("FileData chunk of no bytes"), std::string::npos)
        << session_.lastError();
}

TEST_F(PlayerSessionInterop, UploadCutMidTransfer) {
    const orvosim::SimLibrary lib = orvosim::generateLibrary({1, 1, 10});
    std::string media(40000, 'm');
    TempFolder::Write(dir_ / "up.bin", media);
    for (auto action : {FaultAction::DropMidTransfer, FaultAction::StallMidTransfer}) {
        SCOPED_TRACE(orvosim::faultActionName(action));
        FaultPlan plan;
        // The 40000-byte upload is cut after 10000 bytes. The generated album starts with one
        // track, so a count still at 1 after stop shows that no partial track was kept.
        ASSERT_TRUE(plan.add({RequestKind::AddTrack, action, 0, 0, 10000}));
        start(lib, plan);
        orvo::TransferController controller(8, 300);
        EXPECT_EQ(0u, session_.addTrack(lib.albums[0].id, "t", "t", (dir_ / "up.bin").c_str(), 0, 3, 40000, 1,
                                        false, &controller));
        session_.close();
        sim_->stop();
        // The server keeps no half-uploaded track.
        EXPECT_EQ(1u, sim_->library().albums[0].tracks.size());
    }
}

// A controller that stops every transfer after its first step.
class StopAfterFirstStep : public orvo::TransferController {
  public:
    StopAfterFirstStep() : TransferController(5, interop::kWaitMs) {}
    // Returning false from every event is what stops each transfer after its first step.
    bool onEvent(bool, orvo::FileObject*, bool) override { return false; }
};

TEST_F(PlayerSessionInterop, ControllerStopsTransfers) {
    const orvosim::SimLibrary lib = orvosim::generateLibrary({1, 1, 50000});
    start(lib);
    StopAfterFirstStep stop;
    TempFolder::Write(dir_ / "up.bin", std::string(50000, 'u'));
    // The stopped upload returns 0, and the following getFreeSpace shows that the session and
    // server are still in step.
    EXPECT_EQ(0u, session_.addTrack(lib.albums[0].id, "t", "t", (dir_ / "up.bin").c_str(), 0, 3, 50000, 1,
                                    false, &stop));
    // The server took the AbortMessage as the end of the upload and kept no track; the session is
    // still in step with it.
    uint32_t kib = 0;
    EXPECT_EQ(0, session_.getFreeSpace(&kib));
    EXPECT_EQ(1u, sim_->library().albums[0].tracks.size());

    // A transfer stopped by its controller fails with an empty lastError. Both stopped transfers
    // appear as the two AbortMessage words counted below.
    EXPECT_FALSE(session_.getTrackFile((dir_ / "down.bin").c_str(), lib.albums[0].tracks[0].id, &stop));
    EXPECT_EQ("", session_.lastError());
    session_.close();
    awaitServerClose();
    std::vector<std::string> seen = requests();
    EXPECT_EQ(2, std::count(seen.begin(), seen.end(), "AbortMessage"));
}

TEST_F(PlayerSessionInterop, NothingListening) {
    orvosim::SimOptions options;
    // With listenPm false the server opens no player-message port, so connect fails with
    // kSocketFailure and sets lastError.
    options.listenPm = false;
    sim_ = interop::startSim(orvosim::generateLibrary({1, 1, 1}), FaultPlan(), options);
    ASSERT_TRUE(sim_);
    EXPECT_EQ(orvo::PlayerSession::kSocketFailure, session_.connect(server()));
    EXPECT_FALSE(session_.lastError().empty());
}

}  // namespace
