// The importer against simulated source servers: connecting, listing, fetching track files into a
// media folder (encrypted or not), tracks without media, the free-space check, aborts and failures.
#include "engines/CLKImporter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "LibraryGenerator.h"
#include "ShellPath.h"
#include "SocketTimeout.h"
#include "backupset/COrvoEncrypt.h"
#include "connection/CTransferConnection.h"
#include "engines/CLKImporterException.h"

namespace {

using orvosim::FaultAction;
using orvosim::RequestKind;
using orvosim::SimLibrary;

// One album of three tracks of format 3 (Type 1, 16000 bytes a second), 10, 20 and 30 s long: its
// estimate before any file is fetched is 960000 bytes, the largest track's 480000.
SimLibrary ThreeTracks() {
    SimLibrary lib;
    uint32_t artist = lib.createArtist("Art");
    uint32_t album = lib.createAlbum("Three", "0badcafe", "Rock", "", artist);
    for (int j = 1; j <= 3; ++j)
        lib.addTrack(album, "T" + std::to_string(j), 3, 10 * j, std::string(2000 + j, 'a' + j));
    return lib;
}
// This is 1440000 bytes. The space rows below show it as 1440 Kbytes and one byte less as 1439, so
// the message divides by 1000 and rounds down.
constexpr uint64_t kThreeTracksNeed = 960000 + 480000;

// Runs f and returns the code of the CLKImporterException it throws, filling text with its message
// when asked. Rows that expect no failure use code 0 with an empty text.
int ImporterCode(const std::function<void()>& f, std::string* text = nullptr) {
    return CodeOf<CLKImporterException>(f, text);
}

// Each test gets an importer that writes into the fixture's media folder and reports every line,
// warning, error and progress step to sink_.
class ImporterTest : public EngineTest {
  protected:
    // Starts a source serving lib and connects an importer into the media folder to it.
    void Open(SimLibrary lib, orvosim::FaultPlan faults = orvosim::FaultPlan()) {
        // The ASSERT ends Open only, before it connects, and the test body then goes on without a
        // source.
        source_ = Start(std::move(lib), std::move(faults));
        ASSERT_NE(source_, nullptr);
        importer_.ConnectServer(Address());
    }
    // This is valid only after Open has set source_.
    const std::string& Address() const { return source_->options().address; }
    // The source's albums with their tracks.
    CAlbumList List() {
        // GetAlbums fills the list and GetAlbumInfo then reads each listed album's tracks, the
        // order every test here follows.
        CAlbumList albums;
        importer_.GetAlbums(albums);
        importer_.GetAlbumInfo(albums);
        return albums;
    }

    // The sink_ member must be declared before importer_, because members are built in declaration
    // order and the importer is constructed with a reference to the sink.
    EngineSink sink_;
    CLKImporter importer_{sink_, media_.path()};
    // This stays null until Open starts a source.
    orvosim::SimServer* source_ = nullptr;
};

TEST_F(ImporterTest, ImportsALibraryWithTheServersBytes) {
    const SimLibrary lib = orvosim::generateLibrary({4, 4, 2500});  // two tracks have no media
    Open(lib);
    CAlbumList albums = List();
    ASSERT_EQ(albums.size(), lib.albums.size());
    // The importer's first log lines must appear in exactly this order. The serial number comes as
    // an "H" line before the line that shows it.
    const std::vector<std::string> opening = {
        "I Importer: Connecting to Orvo Server : IP - " + Address() + ".",
        "I Importer: Ensuring Orvo Server is not in standby.",
        "I Importer: Initializing communication.",
        "H SIM00000001",  // hidden from the log before it is shown
        "I Importer: Connected to Orvo Server : Serial Number - SIM00000001.",
        "I Importer: Requesting albums.",
        "I Importer: Found 4 albums.",
        "I Importer: Requesting information for 4 albums.",
    };
    // The size is checked first so the slice below cannot run past the end of the log.
    ASSERT_GE(sink_.lines.size(), opening.size());
    EXPECT_EQ(std::vector<std::string>(sink_.lines.begin(), sink_.lines.begin() + opening.size()), opening);

    int withMedia = 0;
    for (CAlbum& album : albums) {
        SCOPED_TRACE(album.GetTitle());
        importer_.ImportAlbum(album);
        // Each fetched album is matched to the served one by id, then compared with it track by
        // track in the same order.
        const orvosim::SimAlbum* served = lib.findAlbum(album.GetID());
        ASSERT_NE(served, nullptr);
        ASSERT_EQ(album.GetTracks().size(), served->tracks.size());
        for (size_t j = 0; j < served->tracks.size(); ++j) {
            const CTrack& track = album.GetTracks()[j];
            const orvosim::SimTrack& want = served->tracks[j];
            const std::string position =
                std::to_string(j + 1) + " of " + std::to_string(served->tracks.size());
            if (want.hasMedia) {
                ++withMedia;
                EXPECT_TRUE(track.GetHasMedia());
                EXPECT_EQ(FileBytes(track.GetMedia().GetFileName()), want.media);
                // rfind with position 0 is a starts-with test, so the fetched file must lie inside
                // the media folder.
                EXPECT_EQ(track.GetMedia().GetFileName().rfind(media_.path() + "/", 0), 0u);
                EXPECT_LT(
                    sink_.Find("I Importer: Getting " + position + " '" + track.GetDisplayName() + "'."),
                    sink_.lines.size());
            } else {
                // A track without media keeps type 1 and length 1, and no file is written for it.
                EXPECT_FALSE(track.GetHasMedia());
                EXPECT_EQ(track.GetType(), 1);
                EXPECT_EQ(track.GetLength(), 1);
                EXPECT_FALSE(FileExists(track.GetMedia().GetFileName()));
                // Find returns lines.size() when the line is absent, so EXPECT_LT means the line
                // was logged.
                EXPECT_LT(sink_.Find("I Importer: No media for track " + position + " '" +
                                     track.GetDisplayName() + "'."),
                          sink_.lines.size());
            }
        }
    }
    // The library has 16 tracks, less the two without media, which gives 14.
    EXPECT_EQ(withMedia, 14);
    EXPECT_EQ(Count(*source_, "TrackFileRequest"), withMedia);  // none for a track without media
    EXPECT_TRUE(sink_.errors.empty());
    EXPECT_EQ(sink_.progress.back(), std::make_pair(std::string("Completed "), 101));
}

TEST_F(ImporterTest, EncryptsEveryFileWithTheGivenPasswordOrTheSerialNumber) {
    const struct {
        const char* name;
        std::string given;
        std::string key;
    } rows[] = {{"no password: the serial number", "", "SIM00000001"}, {"a password", "s3cret", "s3cret"}};
    const SimLibrary lib = ThreeTracks();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row builds its own folder, sink, importer and source, so the serial-number row and
        // the password row share no files or log.
        TempFolder folder;
        EngineSink sink;
        CLKImporter importer(sink, folder.path());
        importer.SetEncryption(true, row.given);
        orvosim::SimServer* source = Start(lib);
        ASSERT_NE(source, nullptr);
        importer.ConnectServer(source->options().address);
        CAlbumList albums;
        importer.GetAlbums(albums);
        importer.GetAlbumInfo(albums);
        ASSERT_EQ(albums.size(), 1u);
        importer.ImportAlbum(albums[0]);
        // The key the files are encrypted with must reach the sink as a hidden "H" line. With no
        // password, that key is the serial number.
        EXPECT_LT(sink.Find("H " + row.key), sink.lines.size());
        for (size_t j = 0; j < 3; ++j) {
            const std::string& encrypted = albums[0].GetTracks()[j].GetMedia().GetFileName();
            EXPECT_EQ(std::filesystem::path(encrypted).extension(), ".enc");
            // Renaming the .enc path to .mp3 gives the name of the plain file that was fetched,
            // and that file must be gone after encryption.
            EXPECT_FALSE(FileExists(platform::PathRenameExtension(encrypted, ".mp3")));  // plain file gone
            const std::string plain = folder / "plain";
            // The file is decrypted with the row's key into one scratch file, which each track
            // overwrites in turn. It must give back the served bytes exactly.
            COrvoEncrypt(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0)
                .DecryptFile(encrypted.c_str(), plain.c_str(), row.key.c_str());
            EXPECT_EQ(TempFolder::Read(plain), lib.albums[0].tracks[j].media);
        }
        // The source is stopped so the next row starts and connects to its own.
        source->stop();
    }
}

// A track that has media on the server and cannot be fetched fails its album: an album with a gap
// would pass for whole with every later run. None of its files stays, and no later track is asked.
TEST_F(ImporterTest, AFailedFetchFailsTheAlbumAndLeavesNoFile) {
    const SimLibrary lib = ThreeTracks();
    // The assertions below show that the fault hits the second track file: T2 fails and T3 is
    // never asked.
    Open(lib, Faults({{RequestKind::TrackFile, FaultAction::DropMidTransfer, 1, 1, 1000}}));
    CAlbumList albums = List();
    std::string text;
    // Code 4 is the album failure. Its text names the album first, then the track whose media
    // could not be fetched.
    EXPECT_EQ(ImporterCode([&] { importer_.ImportAlbum(albums[0]); }, &text), 4);
    EXPECT_EQ(
        text.rfind("Importer Error: Failed to import album 'Three'.\r\n\tOrvo Server Error: Failed to get "
                   "track media for track 'T2'",
                   0),
        0u)
        << text;
    // This covers T1 too: its file was fetched before T2 failed and must have been removed.
    for (const CTrack& track : albums[0].GetTracks())
        EXPECT_FALSE(FileExists(track.GetMedia().GetFileName()));
    EXPECT_TRUE(sink_.errors.empty());
    // The failed track must not be logged as one without media.
    EXPECT_EQ(sink_.Find("I Importer: No media for track 2 of 3 'T2'."), sink_.lines.size());
    // Only T1 and T2 are requested.
    EXPECT_EQ(Count(*source_, "TrackFileRequest"), 2);
}

// A download whose chunk trickles in, each byte well within the time-out, fails its album within
// about the time-out, leaves no file, and the source is lost for the rest of the run.
TEST_F(ImporterTest, ATricklingDownloadTimesOutAndTheSourceIsLost) {
    // The socket time-out is shortened while this object lives, so the trickle outlasts it many
    // times over.
    const SocketTimeout shortened(400);
    orvosim::FaultRule trickle{RequestKind::TrackFile, FaultAction::TrickleMidTransfer, 1, 1, 1900};
    trickle.lateMs = 100;  // the 102 bytes after the first 1900 would take ten seconds
    Open(ThreeTracks(), Faults({trickle}));
    CAlbumList albums = List();
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    EXPECT_EQ(ImporterCode([&] { importer_.ImportAlbum(albums[0]); }, &text), 4);
    // The 8000 ms bound is below the ten seconds the trickle needs, so a pass shows that the
    // time-out, not the end of the trickle, stopped the read.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(8000));  // before the trickle ends
    EXPECT_NE(text.find("Read timed out"), std::string::npos) << text;
    for (const CTrack& track : albums[0].GetTracks())
        EXPECT_FALSE(FileExists(track.GetMedia().GetFileName()));
    // After a time-out the importer marks the server lost.
    EXPECT_TRUE(importer_.IsServerLost());
    // A second import of the same album fails with code 4 without asking the source again, as the
    // unchanged request count on the next line shows.
    EXPECT_EQ(ImporterCode([&] { importer_.ImportAlbum(albums[0]); }), 4);  // at once, nothing asked
    EXPECT_EQ(Count(*source_, "TrackFileRequest"), 2);
}

// A CDDB id that cannot be read even on a fresh session leaves its album out of the list, with an
// error naming it; every other album keeps its own id.
TEST_F(ImporterTest, AnAlbumWhoseCddbIdCannotBeReadIsLeftOutWithAnError) {
    // The late answers come long after the time-out (the server's stop ends their wait), the
    // others well within it, however busy the machine.
    const SocketTimeout shortened(1500);
    const SimLibrary lib = orvosim::generateLibrary({3, 1, 1});
    // The assertions show that only the first served album's CDDB id fails to arrive in time.
    Open(lib, Faults({{RequestKind::CddbId, FaultAction::Late, 0, 2, 0, 600000}}));
    CAlbumList albums;
    importer_.GetAlbums(albums);
    ASSERT_EQ(albums.size(), 2u);
    // The remaining two albums line up with served albums 1 and 2, so the left-out album is the
    // first one and the list keeps the server's order.
    for (size_t i = 0; i < albums.size(); ++i) EXPECT_EQ(albums[i].GetCDDBID(), lib.albums[i + 1].cddbId);
    // Exactly one error is reported, naming the left-out album by title.
    EXPECT_EQ(sink_.errors,
              std::vector<std::string>{"Orvo Server Error: Failed to read the CDDB id of album '" +
                                       lib.albums[0].title + "'. It is left out."});
    // The found count excludes the left-out album.
    EXPECT_EQ(sink_.Lines("I Importer: Found"), std::vector<std::string>{"I Importer: Found 2 albums."});
    EXPECT_FALSE(importer_.IsServerLost());  // a late lookup is not a lost server
}

TEST_F(ImporterTest, TheMediaDriveMustHoldTheAlbumAndItsLargestTrack) {
    const struct {
        const char* name;
        uint64_t free;
        bool readable;
        int code;
        std::string text;
    } rows[] = {
        {"exactly enough", kThreeTracksNeed, true, 0, ""},
        {"one byte short", kThreeTracksNeed - 1, true, 5,
         "Importer Error: Not enough space, 1440 Kbytes required, 1439 Kbytes available."},
        {"unreadable", 0, false, 4,
         "Importer Error: Failed to import album 'Three'.\r\n\tThe drive is gone."},
    };
    const SimLibrary lib = ThreeTracks();
    Open(lib);
    // The importer is pointed at drive M below, and the files it writes land in media_/Imports, so
    // this variable makes drive M resolve to the media folder.
    ASSERT_EQ(::setenv("LODKIT_DRIVE_M", media_.path().c_str(), 1), 0);
    // The Imports folder must exist before the media path can name it.
    std::filesystem::create_directory(media_ / "Imports");
    importer_.SetMediaPath("M:\\Imports");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> asked;
        // The replacement free-space function records each path it is asked for and answers with
        // the row's figure and status. The lambda captures the current row by reference.
        platform::SetFreeSpaceFunction([&](const std::string& path, uint64_t* bytes) {
            asked.push_back(path);
            *bytes = row.free;
            return row.readable ? platform::Status() : platform::Status(EIO, "The drive is gone.");
        });
        // The album is listed again for each row so that every row imports a freshly read album.
        CAlbumList albums = List();
        const int fetchedBefore = Count(*source_, "TrackFileRequest");
        std::string text;
        EXPECT_EQ(ImporterCode([&] { importer_.ImportAlbum(albums[0]); }, &text), row.code);
        EXPECT_EQ(text, row.text);
        // Free space is asked exactly once per import, for the drive root rather than the Imports
        // folder.
        EXPECT_EQ(asked, std::vector<std::string>{"M:\\"});  // the root of the media path
        const bool imported = row.code == 0;
        // An import fetches all three files. A failed space check fetches none, because the check
        // comes before any fetch.
        EXPECT_EQ(Count(*source_, "TrackFileRequest") - fetchedBefore, imported ? 3 : 0);
        EXPECT_EQ(std::filesystem::is_empty(media_ / "Imports"), !imported);  // nothing written
        // The fetched files are deleted so the next row starts with an empty Imports folder, which
        // its is_empty check needs.
        if (imported) albums[0].GetTracks().DeleteMedia();
    }
    ::unsetenv("LODKIT_DRIVE_M");
}

// An album the user aborted leaves none of its files either (in a backup set they would be files
// no catalogue names).
TEST_F(ImporterTest, AnAbortBetweenTracksLeavesNoFetchedFile) {
    const SimLibrary lib = ThreeTracks();
    Open(lib);
    CAlbumList albums = List();
    // The sink raises the user's abort once a logged line carries this text, which is after T1 has
    // been fetched and before T2 is asked.
    sink_.abortAt = "Importer: Getting 2 of 3";
    std::string text;
    // Code 1 is the abort, and its text is the same for every abort.
    EXPECT_EQ(ImporterCode([&] { importer_.ImportAlbum(albums[0]); }, &text), 1);
    EXPECT_EQ(text, "Importer Error: Import has been aborted.");
    // T1's file was fetched before the abort and must have been removed with the album.
    EXPECT_FALSE(FileExists(albums[0].GetTracks()[0].GetMedia().GetFileName()));
    EXPECT_EQ(Count(*source_, "TrackFileRequest"), 1);
}

// The user's abort that the encryption of a fetched file meets is the importer's abort, as every
// abort met within an album is; the album leaves none of its files.
TEST_F(ImporterTest, AnAbortWhileAFileIsEncryptedIsTheImportersAbort) {
    // This sink raises the abort when a progress step labelled "Encrypting " is reported, which is
    // after the first file has been fetched.
    struct AbortAtEncryption : EngineSink {
        void Progress(const std::string& label, int percent) override {
            EngineSink::Progress(label, percent);
            if (label.rfind("Encrypting ", 0) == 0) aborted = true;
        }
    } sink;
    orvosim::SimServer* source = Start(ThreeTracks());
    ASSERT_NE(source, nullptr);
    CLKImporter importer(sink, media_.path());
    importer.ConnectServer(source->options().address);
    // Encryption is switched on after connecting here, the reverse of the order used at the
    // encryption test's row setup.
    importer.SetEncryption(true, "pw");
    CAlbumList albums;
    importer.GetAlbums(albums);
    importer.GetAlbumInfo(albums);
    std::string text;
    EXPECT_EQ(ImporterCode([&] { importer.ImportAlbum(albums[0]); }, &text), 1);
    EXPECT_EQ(text, "Importer Error: Import has been aborted.");
    EXPECT_FALSE(FileExists(albums[0].GetTracks()[0].GetMedia().GetFileName()));
    // The abort ends the album after its first fetch.
    EXPECT_EQ(Count(*source, "TrackFileRequest"), 1);
}

// Every row must end with code 1. The abort text sits at a message logged in each phase:
// connecting, listing, reading tracks, listing playlists and reading playlist tracks.
TEST_F(ImporterTest, AnAbortSeenByAMessagePassesAsItself) {
    const struct {
        const char* name;
        const char* at;
        std::function<void(CLKImporter&, CAlbumList&)> call;
    } rows[] = {{"connecting", "Importer: Initializing", [](CLKImporter&, CAlbumList&) {}},
                {"listing albums", "Importer: Found", [](CLKImporter& i, CAlbumList& a) { i.GetAlbums(a); }},
                {"reading tracks", "Importer: Getting info.",
                 [](CLKImporter& i, CAlbumList& a) {
                     i.GetAlbums(a);
                     i.GetAlbumInfo(a);
                 }},
                {"listing playlists", "Importer: Requesting playlists",
                 [](CLKImporter& i, CAlbumList&) {
                     CPlaylistList playlists;
                     i.GetPlaylists(playlists);
                 }},
                {"reading playlist tracks", "Importer: Getting tracks data", [](CLKImporter& i, CAlbumList&) {
                     // A list holding one default playlist is enough to reach the per-playlist
                     // message.
                     CPlaylistList playlists(1);
                     i.GetPlaylistTracks(playlists);
                 }}};
    // One source serves every row, while each row gets its own sink and importer.
    orvosim::SimServer* source = Start(ThreeTracks());
    ASSERT_NE(source, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EngineSink sink;
        CLKImporter importer(sink, media_.path());
        sink.abortAt = row.at;
        CAlbumList albums;
        EXPECT_EQ(ImporterCode([&] {
                      // Connecting happens inside the lambda so that an abort met while connecting
                      // is also caught and coded.
                      importer.ConnectServer(source->options().address);
                      row.call(importer, albums);
                  }),
                  1);
    }
}

TEST_F(ImporterTest, ConnectFailuresNameTheServerAndSayWhy) {
    // RefusingAddress gives an address where no server accepts the connection.
    const std::string refusing = RefusingAddress();
    std::string text;
    EXPECT_EQ(ImporterCode([&] { importer_.ConnectServer(refusing); }, &text), 2);
    // Code 2 is the connect failure. Only the start of the text is compared; the connection detail
    // after "Connection Error:" is not checked.
    EXPECT_EQ(text.rfind("Importer Error: Failed to connect to Orvo Server " + refusing +
                             ".\r\n\tGateway Error: Failed to connect to server.\r\n\tConnection Error:",
                         0),
              0u)
        << text;

    SimLibrary old = ThreeTracks();
    // A source that reports an old software version connects at the socket level but is refused by
    // version, and the whole message is compared here.
    old.softwareVersion = orvosim::kOldSoftwareVersion;
    orvosim::SimServer* outdated = Start(old);
    ASSERT_NE(outdated, nullptr);
    EXPECT_EQ(ImporterCode([&] { importer_.ConnectServer(outdated->options().address); }, &text), 2);
    EXPECT_EQ(text, "Importer Error: Failed to connect to Orvo Server " + outdated->options().address +
                        ".\r\n\tGateway Error: Cannot use this server because the version is not supported. "
                        "Server version is 1.2.3.99. Require version 1.2.4.0 or above.");
}

TEST_F(ImporterTest, AServerThatCannotSayItsPowerModeIsAssumedAwake) {
    // The power-mode query fails on this source. The importer warns and carries on as if the
    // server were awake.
    Open(ThreeTracks(), Faults({{RequestKind::PowerPoll, FaultAction::Error}}));
    EXPECT_EQ(sink_.warnings, std::vector<std::string>{
                                  "Importer: Failed to check standby mode. Assuming Orvo Server is running"});
    // Listing still works after the warning.
    EXPECT_EQ(List().size(), 1u);
}

TEST_F(ImporterTest, ListingFailuresCloseTheTransferConnection) {
    const struct {
        const char* name;
        RequestKind kind;
        int code;
        const char* text;
        // This column records whether the failure closes the transfer connection. The rows show
        // that album and track listing failures close it, while playlist failures leave it open.
        bool closes;  // the transfer connection is closed before the exception leaves
        std::function<void(CLKImporter&)> call;
    } rows[] = {
        {"albums", RequestKind::CacheOpen, 3,
         "Importer Error: Failed to retrieve album info.\r\n\tOrvo Server Error: Failed to get album list.",
         true,
         [](CLKImporter& i) {
             CAlbumList albums;
             i.GetAlbums(albums);
         }},
        {"tracks", RequestKind::AlbumTracks, 3,
         "Importer Error: Failed to retrieve album info.\r\n\tOrvo Server Error: Failed to get the track "
         "info. "
         "Album  'Three', Track  - ' '",
         true,
         [](CLKImporter& i) {
             CAlbumList albums;
             i.GetAlbums(albums);
             i.GetAlbumInfo(albums);
         }},
        {"playlists", RequestKind::CacheOpen, 6,
         "Importer Error: Failed to retrieve playlist info.\r\n\tOrvo Server Error: Failed to get the list "
         "of "
         "playlists.",
         false,
         [](CLKImporter& i) {
             CPlaylistList playlists;
             i.GetPlaylists(playlists);
         }},
        {"playlist tracks", RequestKind::PlaylistTracks, 6,
         "Importer Error: Failed to retrieve playlist info.\r\n\tOrvo Server Error: Failed to get playlist "
         "tracks "
         "for 'Gone'.\r\n\tThe transaction failed with the following error : <ERROR> 5 05 Simulated failure",
         false, [](CLKImporter& i) {
             CPlaylistList playlists(1);
             // The fault fails the request regardless of the name. The name only appears in the
             // error text.
             playlists[0].SetName("Gone");
             i.GetPlaylistTracks(playlists);
         }}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        orvosim::SimServer* source = Start(ThreeTracks(), Faults({{row.kind, FaultAction::Error}}));
        ASSERT_NE(source, nullptr);
        EngineSink sink;
        CLKImporter importer(sink, media_.path());
        importer.ConnectServer(source->options().address);
        std::string text;
        EXPECT_EQ(ImporterCode([&] { row.call(importer); }, &text), row.code);
        EXPECT_EQ(text.rfind(row.text, 0), 0u) << text;
        // The transfer connection object outlives the failure, so its session can be checked
        // afterwards.
        CTransferConnection* transfer = importer.GetGateway().GetBrowser().GetTransferConnection();
        ASSERT_NE(transfer, nullptr);
        EXPECT_EQ(transfer->Session().isConnected(), !row.closes);
        source->stop();
    }
}

TEST_F(ImporterTest, ListsPlaylistsAndCloses) {
    SimLibrary lib = ThreeTracks();
    // Mix holds the first track, and Evening is empty.
    lib.createPlaylist("Mix", {lib.albums[0].tracks[0].id});
    lib.createPlaylist("Evening", {});
    Open(lib);
    CPlaylistList playlists;
    importer_.GetPlaylists(playlists);
    ASSERT_EQ(playlists.size(), 2u);
    EXPECT_EQ(playlists[1].GetName(), "Mix");  // the server lists them in name order
    EXPECT_EQ(sink_.lines.back(), "I Importer: Found 2 playlists.");
    EXPECT_EQ(sink_.lines.at(sink_.lines.size() - 2), "I Importer: Requesting playlists.");
    // Close logs its line and drops the browse gateway, leaving it null.
    importer_.Close();
    EXPECT_EQ(sink_.lines.back(), "I Importer: Closing connection.");
    EXPECT_EQ(importer_.GetGateway().GetBrowser().GetBrowseGateway(), nullptr);
}

TEST_F(ImporterTest, ReadsEveryPlaylistsTracks) {
    SimLibrary lib = ThreeTracks();
    // Mix lists the third track before the first, and the playlist must keep that order.
    const std::vector<uint32_t> mix{lib.albums[0].tracks[2].id, lib.albums[0].tracks[0].id};
    lib.createPlaylist("Mix", mix);
    lib.createPlaylist("Evening", {});
    Open(lib);
    CPlaylistList playlists;
    importer_.GetPlaylists(playlists);
    importer_.GetPlaylistTracks(playlists);
    ASSERT_EQ(playlists.size(), 2u);
    // Evening is listed first and has no tracks.
    EXPECT_TRUE(playlists[0].GetTrackIds().empty());
    EXPECT_EQ(playlists[1].GetTrackIds(), mix);
    // One "Getting tracks data" line is logged per playlist, in list order.
    EXPECT_EQ(sink_.lines.at(sink_.lines.size() - 2), "I Importer: Getting tracks data for playlist Evening");
    EXPECT_EQ(sink_.lines.back(), "I Importer: Getting tracks data for playlist Mix");
}

}  // namespace
