// The browser with what it cannot trust: a server's reply it cannot read, and host paths of other
// scripts in its file errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BrowserFixture.h"
#include "RecordingSink.h"
#include "TempFolder.h"
#include "connection/CBrowser.h"
#include "connection/CTransferForwarder.h"

namespace {

using orvosim::FaultAction;
using orvosim::RequestKind;
using orvosim::SimLibrary;

// A track's details that the browser cannot read fail the album's track info: the track is never
// taken for one without media, to be left out of a clone or a backup without an error. The reply
// is refused at once, not by a wait's end.
TEST_F(BrowserTest, AnUnreadableTrackReplyFailsTheTrackInfo) {
    CLKSettings::Get().requestWaitMs = 60000;
    const SimLibrary lib = Library();
    Open(lib, Faults({{RequestKind::TrackDetails, FaultAction::Malformed, 1, 1}}));
    CAlbum album;
    album.SetID(lib.albums[0].id);
    album.SetTitle(lib.albums[0].title);
    std::string text;
    EXPECT_EQ(Code([&] { Browser().GetAlbumTracks(album); }, &text), 2);
    const std::string head = "Orvo Server Error: Failed to get the track info. Album  '" +
                             lib.albums[0].title + "', Track  - '" + lib.albums[0].tracks[1].name + "'\r\n\t";
    EXPECT_EQ(text.rfind(head, 0), 0u) << text;
    EXPECT_NE(text.find("SEARCH TRACK"), std::string::npos) << text;
}

// The host path of a failed download appears in the error as every message shows a host path:
// converted once, from the host's UTF-8 to the program's text.
TEST_F(BrowserTest, AFailedDownloadNamesAHostPathOfAnyScriptOnce) {
    SimLibrary lib = Library();
    lib.albums[0].tracks[0].hasMedia = true;
    lib.albums[0].tracks[0].media = std::string(5000, 'm');
    orvosim::SimOptions options;
    options.chunkSize = 1000;
    Open(lib, Faults({{RequestKind::TrackFile, FaultAction::DropMidTransfer, 0, 0, 2500}}), options);
    TempFolder dir;
    std::filesystem::create_directory(dir / "Caf\xC3\xA9");
    const std::string path = dir / "Caf\xC3\xA9/01_T.mp3";
    CTrack track;
    track.SetName(lib.albums[0].tracks[0].name);
    track.SetServerId(lib.albums[0].tracks[0].id);
    track.SetHasMedia(true);
    track.SetMediaFileName(path);
    RecordingSink sink;
    CTransferForwarder progress(&sink, "Completed ");
    std::string text;
    EXPECT_EQ(Code([&] { Browser().FetchTrackMedia(track, &progress); }, &text), 3);
    const std::string shown = dir.path() + "/Caf\xE9/01_T.mp3";
    EXPECT_NE(text.find("LKE: File error: Destination " + shown + " : "), std::string::npos) << text;
    EXPECT_EQ(text.find("\xC3\xA9"), std::string::npos) << text;
    EXPECT_FALSE(TempFolder::Exists(path));
}

}  // namespace
