// The browser's player-message work: downloads, album creation and uploads.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BrowserFixture.h"
#include "RecordingSink.h"
#include "TempFolder.h"
#include "connection/CTransferForwarder.h"
#include "media/CFileMediaException.h"

namespace {

using orvosim::FaultAction;
using orvosim::RequestKind;
using orvosim::SimLibrary;

// A library with one album (cddb "0badcafe") of three tracks, the second without media.
SimLibrary OneAlbum() {
    SimLibrary lib;
    uint32_t artist = lib.createArtist("Art");
    uint32_t album = lib.createAlbum("First", "0badcafe", "Rock", "", artist);
    // Track j's media is 3000 × j bytes of the character 'a' + j, so the third track holds 9000
    // bytes, which is nine 1000-byte chunks in the download tests.
    for (int j = 1; j <= 3; ++j)
        lib.addTrack(album, "T" + std::to_string(j), 3, 60, std::string(3000 * j, 'a' + j));
    // Clearing the media of the second track is what row "no media on the server" depends on,
    // because that row downloads track index 1.
    lib.albums[0].tracks[1].hasMedia = false;
    lib.albums[0].tracks[1].media.clear();
    return lib;
}

// The client's record of a server track that has media, to be downloaded into path.
CTrack TrackOf(const orvosim::SimTrack& t, const std::string& path) {
    CTrack track;
    track.SetName(t.name);
    track.SetServerId(t.id);
    // The record claims media even for a track the server has none for, so the request is still
    // sent and the server's refusal can be checked.
    track.SetHasMedia(true);
    track.SetMediaFileName(path);
    return track;
}

// A track to upload from path, 10 s long.
CTrack LocalTrack(const std::string& name, int type, bool hasMedia, const std::string& path) {
    CTrack track;
    track.SetName(name);
    track.SetType(type);
    // The 10 s length is what the upload test expects to see in lengthSeconds.
    track.SetLength(10);
    track.SetHasMedia(hasMedia);
    track.SetMediaFileName(path);
    return track;
}

// An album to create: no tracks, so its size estimate is 0.
CAlbum NewAlbum(const std::string& cddbId) {
    CAlbum album;
    album.SetTitle("New Album");
    album.SetArtist("New Artist");
    album.SetGenre("Jazz");
    // With an empty id, the CheckCddbRequest and the LookupInfoRequest are left out, as the
    // creation rows show.
    album.SetCDDBID(cddbId);
    return album;
}

TEST_F(BrowserTest, DownloadsATrackWithProgress) {
    SimLibrary lib = OneAlbum();
    orvosim::SimOptions options;
    // With 1000-byte chunks, the 9000-byte third track arrives in nine pieces, so progress is
    // reported several times before it reaches 100.
    options.chunkSize = 1000;
    Open(lib, orvosim::FaultPlan(), options);
    TempFolder dir;
    const orvosim::SimTrack& t = lib.albums[0].tracks[2];
    CTrack track = TrackOf(t, dir / "03_T3.mp3");
    RecordingSink sink;
    CTransferForwarder progress(&sink, "Completed ");
    Browser().FetchTrackMedia(track, &progress);
    EXPECT_EQ(TempFolder::Read(dir / "03_T3.mp3"), t.media);
    ASSERT_FALSE(sink.progress.empty());
    EXPECT_EQ(sink.progress.back(), std::make_pair(std::string("Completed "), 100));
    // A successful download sends nothing to the sink's info messages.
    EXPECT_TRUE(sink.infos.empty());
}

TEST_F(BrowserTest, ATrackWithoutMediaIsNotFetched) {
    SimLibrary lib = OneAlbum();
    Open(lib);
    TempFolder dir;
    CTrack track = TrackOf(lib.albums[0].tracks[0], dir / "x.mp3");
    // With no media on the record, no file is created and no TrackFileRequest reaches the server,
    // even with a null progress pointer.
    track.SetHasMedia(false);
    Browser().FetchTrackMedia(track, nullptr);
    EXPECT_FALSE(TempFolder::Exists(dir / "x.mp3"));
    EXPECT_TRUE(Messages("TrackFileRequest").empty());
}

TEST_F(BrowserTest, AFailedDownloadRemovesThePartialFileAndSaysWhy) {
    SimLibrary lib = OneAlbum();
    struct Row {
        const char* name;
        size_t track;
        orvosim::FaultPlan faults;
        int abortAfter;      // progress calls before the user aborts; -1: never
        const char* reason;  // null: a file error whose text comes from the socket
    };
    // Every row fails with code 3. They differ only in the reason after the file error: the
    // server's text, the socket's text, or nothing for a user abort.
    const Row rows[] = {
        {"no media on the server", 1, {}, -1, "LKE: No media associated with the track"},
        {"connection dropped", 2,
         Faults({{RequestKind::TrackFile, FaultAction::DropMidTransfer, 0, 0, 4500}}), -1, nullptr},
        {"aborted by the user", 2, {}, 2, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        orvosim::SimOptions options;
        options.chunkSize = 1000;
        Open(lib, row.faults, options);
        TempFolder dir;
        const std::string path = dir / "partial.mp3";
        CTrack track = TrackOf(lib.albums[0].tracks[row.track], path);
        RecordingSink sink;
        // The sink aborts after this many progress calls; -1 never aborts.
        sink.abortAfter = row.abortAfter;
        CTransferForwarder progress(&sink, "Completed ");
        std::string text;
        // Code returns the thrown error's code and puts its message into text.
        EXPECT_EQ(Code([&] { Browser().FetchTrackMedia(track, &progress); }, &text), 3);
        const std::string head = "Orvo Server Error: Failed to get track media for track '" +
                                 track.GetName() + "' id " + std::to_string(track.GetServerId()) + ".\r\n\t";
        const std::string fileError = "LKE: File error: Destination " + path + " : ";
        if (row.reason == nullptr) {
            // An rfind at position 0 checks for a prefix: the head followed by the file error on
            // the destination path.
            EXPECT_EQ(text.rfind(head + fileError, 0), 0u) << text;
            // A stopped transfer ends at head + fileError + ".", so being longer by more than the
            // period shows that some socket text came in between.
            EXPECT_GT(text.size(), head.size() + fileError.size() + 1);          // the socket's text
            // The search starts after the head, so the head's own "\r\n\t" is skipped and only a
            // break inside the reason is caught.
            EXPECT_EQ(text.find('\n', head.size()), std::string::npos) << text;  // on the reason's line
        } else if (*row.reason == '\0') {
            EXPECT_EQ(text, head + fileError + ".");  // a stopped transfer leaves no text
            // The server reads the AbortMessage only after the chunks it has sent: wait for it.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (Messages("AbortMessage").empty() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(Messages("AbortMessage").size(), 1u);
        } else {
            EXPECT_EQ(text, head + row.reason + ".");
        }
        // In every row, the partial file is removed.
        EXPECT_FALSE(TempFolder::Exists(path));
        // Each row closes, so the next row opens with its own faults and chunk size.
        Close();
    }
}

TEST_F(BrowserTest, CreatesArtistAndAlbumWithLookupInformation) {
    struct Row {
        const char* name;
        const char* protocol;  // VERSION SUPPORT
        const char* software;  // the packed version decides the flags
        const char* cddbId;
        std::vector<std::string> messages;
        const char* flags;  // of the LookupInfoRequest
    };
    const std::vector<std::string> withCddb = {"CheckCddbRequest", "FreeSpaceRequest", "CreateArtistRequest",
                                               "CreateAlbumRequest", "LookupInfoRequest"};
    // The flags depend on the software version: "0" for the 1.2.5 server and "16" for the 3.0.0
    // server. With no CDDB id, no check and no lookup are sent.
    const Row rows[] = {
        {"a 01.03 server", "1.3", "1.2.5-0", "abc123", withCddb, "0"},
        {"a 3.x server", "1.4", "3.0.0-0", "abc123", withCddb, "16"},
        {"no CDDB identifier",
         "1.4",
         "3.2.1-17",
         "",
         {"FreeSpaceRequest", "CreateArtistRequest", "CreateAlbumRequest"},
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimLibrary lib = OneAlbum();
        lib.protocolVersion = row.protocol;
        lib.softwareVersion = row.software;
        lib.freeKiB = 4u << 20;  // 2^32 bytes: a 32-bit product would make it 0 and refuse the album
        Open(lib);
        CAlbum album = NewAlbum(row.cddbId);
        album.SetID(lib.albums[0].id);  // the source server's id, replaced
        Browser().CreateAlbum(album);
        EXPECT_EQ(MessageWords(), row.messages);
        SimLibrary now = sim_->library();
        ASSERT_EQ(now.albums.size(), 2u);
        const orvosim::SimAlbum& made = now.albums[1];
        // Creation replaces the album's id and artist id with the ones the server assigned to the
        // new album.
        EXPECT_EQ(album.GetID(), made.id);
        EXPECT_EQ(album.GetArtistID(), made.artistId);
        EXPECT_EQ(made.title, "New Album");
        EXPECT_EQ(made.artist, "New Artist");
        EXPECT_EQ(made.genre, "Jazz");
        EXPECT_EQ(made.cddbId, row.cddbId);
        // A row whose flags are null sends no LookupInfoRequest, so no transcript entry is read
        // for it.
        if (row.flags != nullptr) {
            orvosim::TranscriptEntry lookup = Messages("LookupInfoRequest").at(0);
            EXPECT_EQ(lookup.field("flags"), row.flags);
            EXPECT_EQ(lookup.field("albumId"), std::to_string(made.id));
        }
        // The new album is found only through its CDDB id, so with an empty id AlbumExists is
        // false even though the album was just created.
        EXPECT_EQ(Browser().AlbumExists(album), row.cddbId[0] != '\0');
        Close();
    }
}

TEST_F(BrowserTest, CreateAlbumFailuresSayWhy) {
    struct Row {
        const char* name;
        std::string cddbId;
        uint32_t freeKiB;
        int trackSeconds;  // one track of type 1 (16000 bytes a second) without a file; 0: none
        orvosim::FaultPlan faults;
        int code;
        std::string text;
    };
    const std::string album = "Orvo Server Error: Failed to create album 'New Album'";
    // The codes are 7 when the CDDB id already exists, 6 for space, 11 for an unreadable free
    // space, 5 for the artist, 4 for the album and 12 for the lookup. For space, 1 s of type 1 is
    // 16000 bytes, shown as 15K against 10K free. 64 s is 1024000 bytes, which is exactly 1000K,
    // and that is still refused with 1000K free.
    const Row rows[] = {
        {"already on the server", "0badcafe", 100000, 0, {}, 7, album + ". It already exists."},
        {"not enough space", "", 10, 1, {}, 6, album + ". Require 15K of free space. Only have 10K."},
        {"exactly the free space",
         "",
         1000,
         64,
         {},
         6,
         album + ". Require 1000K of free space. Only have 1000K."},
        {"free space unknown", "", 100000, 0, Faults({{RequestKind::FreeSpace, FaultAction::Error, 0, 0}}),
         11, album + " as cannot get free disk space from the Orvo Server."},
        {"artist refused", "", 100000, 0, Faults({{RequestKind::CreateArtist, FaultAction::Error, 0, 0}}), 5,
         "Orvo Server Error: Failed to create artist 'New Artist'."},
        {"album refused", "", 100000, 0, Faults({{RequestKind::CreateAlbum, FaultAction::Error, 0, 0}}), 4,
         album + "."},
        {"lookup refused", "abc", 100000, 0, Faults({{RequestKind::LookupInfo, FaultAction::Error, 0, 0}}),
         12, "Orvo Server Error: Failed to create album New Album. Could not set album lookup information."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimLibrary lib = OneAlbum();
        lib.freeKiB = row.freeKiB;
        Open(lib, row.faults);
        CAlbum a = NewAlbum(row.cddbId);
        if (row.trackSeconds != 0) {
            // A single track with a type and a length, but no file, is enough for the size
            // estimate.
            a.GetTracks().resize(1);
            a.GetTracks()[0].SetType(1);
            a.GetTracks()[0].SetLength(row.trackSeconds);
        }
        std::string text;
        EXPECT_EQ(Code([&] { Browser().CreateAlbum(a); }, &text), row.code);
        EXPECT_EQ(text, row.text);
        Close();
    }
}

TEST_F(BrowserTest, UploadsTracksWithTheirRealSize) {
    struct Row {
        const char* name;
        int type;
        bool hasMedia;
        const char* bytes;  // the local file; null: none (a track without media)
        uint32_t format;
        std::string stored;  // what the server holds afterwards
    };
    const std::string audio(5000, 'x');
    // The formats follow the type map: type 1 gives format 3, type 4 gives format 2 and type 7
    // gives format 8.
    const Row rows[] = {
        {"a file", 1, true, audio.c_str(), 3, audio},
        {"an empty file", 4, true, "", 2, ""},
        {"no media", 7, false, nullptr, 8, std::string(16000, '\0')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open(OneAlbum());
        TempFolder dir;
        CAlbum album = NewAlbum("");
        Browser().CreateAlbum(album);
        CTrack track = LocalTrack("Song \xE9", row.type, row.hasMedia, dir / "01_Song.mp3");
        // Only rows with bytes get a local file; the no-media row uploads without one.
        if (row.bytes != nullptr) TempFolder::Write(dir / "01_Song.mp3", row.bytes);
        RecordingSink sink;
        CTransferForwarder progress(&sink, "Completed ");
        Browser().AddTrack(album, track, &progress);
        orvosim::TranscriptEntry add = Messages("AddTrackRequest").at(0);
        // The announced size is the stored byte count: 5000 for the file, not what a type 1 track
        // of 10 s would be estimated at.
        EXPECT_EQ(add.field("size"), std::to_string(row.stored.size()));  // not the estimate
        EXPECT_EQ(add.field("format"), std::to_string(row.format));
        EXPECT_EQ(add.field("lengthSeconds"), "10");
        // The artist id is the one CreateAlbum just put on the album.
        EXPECT_EQ(add.field("artistId"), std::to_string(album.GetArtistID()));
        SimLibrary now = sim_->library();
        // After a successful upload the track carries the server id it was stored under, which
        // this lookup uses.
        const orvosim::SimTrack* stored = now.findTrack(track.GetServerId());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->name, "Song \xE9");
        EXPECT_EQ(stored->media, row.stored);
        EXPECT_EQ(TempFolder::Exists(dir / "01_Song.mp3"), row.hasMedia);  // the placeholder is gone
        Close();
    }
}

TEST_F(BrowserTest, AFailedUploadSaysWhy) {
    struct Row {
        const char* name;
        orvosim::FaultPlan faults;
        int abortAfter;
        const char* reason;  // the session's text
    };
    // The refused row gets an error reply from AddTrack; the aborted row stops after the first
    // progress call. Both end with code 8 and the session's reason.
    const Row rows[] = {
        {"refused", Faults({{RequestKind::AddTrack, FaultAction::Error, 0, 0}}), -1,
         "The server answered error 5: Simulated failure"},
        {"aborted by the user", {}, 1, "The upload was stopped"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open(OneAlbum(), row.faults);
        TempFolder dir;
        CAlbum album = NewAlbum("");
        Browser().CreateAlbum(album);
        CTrack track = LocalTrack("Song", 1, true, dir / "01_Song.mp3");
        // The 50000-byte file gives the upload enough to send for an abort after one progress call
        // to land in the middle of it.
        TempFolder::Write(dir / "01_Song.mp3", std::string(50000, 'y'));
        RecordingSink sink;
        sink.abortAfter = row.abortAfter;
        CTransferForwarder progress(&sink, "Completed ");
        std::string text;
        EXPECT_EQ(Code([&] { Browser().AddTrack(album, track, &progress); }, &text), 8);
        EXPECT_EQ(text,
                  std::string("Orvo Server Error: Failed to add track 'Song' on album 'New Album'.\r\n\t") +
                      row.reason + ".");
        // A failed upload leaves the track's server id at 0.
        EXPECT_EQ(track.GetServerId(), 0u);
        EXPECT_EQ(connection_.CloseTransfer(), 0);  // answered once the server has taken the abort
        // The new album, created last, keeps no track after either failure.
        EXPECT_EQ(sim_->library().albums.back().tracks.size(), 0u);
        Close();
    }
}

TEST_F(BrowserTest, AnUploadWhoseFileCannotBeMeasuredSendsNothing) {
    Open(OneAlbum());
    TempFolder dir;
    CAlbum album = NewAlbum("");
    Browser().CreateAlbum(album);
    CTrack missing = LocalTrack("Missing", 4, true, dir / "nothing.mp3");
    // A file that cannot be found fails with CFileMediaException, code 3, not with the browser's
    // own exception.
    EXPECT_EQ(CodeOf<CFileMediaException>([&] { Browser().AddTrack(album, missing, nullptr); }), 3);
    // A file past what the protocol's 32-bit size can announce is refused, not cut short.
    CTrack huge = LocalTrack("Huge", 4, true, dir / "huge.wav");
    TempFolder::Write(dir / "huge.wav", "");
    // 0x100000001 is 2^32 + 1 bytes, one more than a 32-bit size can hold.
    std::filesystem::resize_file(dir / "huge.wav", 0x100000001ull);  // sparse: no space taken
    std::string text;
    EXPECT_EQ(Code([&] { Browser().AddTrack(album, huge, nullptr); }, &text), 8);
    EXPECT_EQ(text,
              "Orvo Server Error: Failed to add track 'Huge' on album 'New Album'.\r\n\tThe file is too "
              "large to send.");
    // Neither the missing file nor the oversized one led to an AddTrackRequest.
    EXPECT_TRUE(Messages("AddTrackRequest").empty());
}

}  // namespace
