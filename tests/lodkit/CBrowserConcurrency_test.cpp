// Listing albums and their tracks while late replies of earlier requests keep arriving on the
// receive thread, the main thread changing and dropping the records they would have answered, and
// opening a fresh connection once a wait has timed out (the server is then lost on the old one): run
// under ThreadSanitizer, no race; every listing that succeeds holds its own album's tracks. The same
// for playlist reads, whose lists the main thread releases while their late loads complete.
#include <gtest/gtest.h>

#include <memory>

#include "BrowserFixture.h"

namespace {

using orvosim::FaultAction;
using orvosim::RequestKind;

using CBrowserConcurrency = BrowserTest;

TEST_F(CBrowserConcurrency, ListingsWhileLateRepliesArrive) {
    orvosim::SimLibrary lib = orvosim::generateLibrary({6, 4, 1});
    // Every other track list and every third track read comes late; the lookups a little late.
    Open(lib, Faults({{RequestKind::AlbumTracks, FaultAction::Late, 0, 0, 0, 20},
                      {RequestKind::TrackDetails, FaultAction::Late, 1, 0, 0, 10},
                      {RequestKind::CddbId, FaultAction::Late, 0, 0, 0, 2}}));
    int succeeded = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        CLKSettings::Get().trackListWaitMs = round % 2 == 0 ? 5000 : 5;
        CLKSettings::Get().requestWaitMs = round % 3 == 0 ? 5000 : 8;
        const orvosim::SimAlbum& want = lib.albums[static_cast<size_t>(round) % lib.albums.size()];
        auto album = std::make_unique<CAlbum>();
        album->SetID(want.id);
        if (Code([&] { Browser().GetAlbumTracks(*album); }) == 0) {
            ++succeeded;
            ASSERT_EQ(album->GetTracks().size(), want.tracks.size());
            for (size_t j = 0; j < want.tracks.size(); ++j)
                EXPECT_EQ(album->GetTracks()[j].GetServerId(), want.tracks[j].id);
        }
        album->GetTracks().clear();  // the caller is done with it while replies may still come
        album.reset();
        if (connection_.IsLost()) {  // a wait timed out: that server is not asked again on it
            CLKSettings::Get().requestWaitMs = 5000;
            Reopen();
        }
        if (round % 4 == 3) {
            CLKSettings::Get().requestWaitMs = 5000;
            CAlbumList albums;
            Browser().GetAlbums(albums);
            EXPECT_EQ(albums.size(), lib.albums.size());
        }
    }
    EXPECT_GT(succeeded, 0);
}

TEST_F(CBrowserConcurrency, PlaylistReadsWhileLateLoadsArrive) {
    orvosim::SimLibrary lib = orvosim::generateLibrary({4, 5, 1, 1, 3});
    // Every load comes a little late: the short waits give up and release their list first.
    Open(lib, Faults({{RequestKind::PlaylistTracks, FaultAction::Late, 0, 0, 0, 15}}));
    int succeeded = 0;
    for (int round = 0; round < 18; ++round) {
        SCOPED_TRACE(round);
        CLKSettings::Get().requestWaitMs = round % 2 == 0 ? 5000 : 5;
        const orvosim::SimPlaylist& want = lib.playlists[static_cast<size_t>(round) % lib.playlists.size()];
        CPlaylist playlist;
        playlist.SetId(want.id);
        if (Code([&] { Browser().GetPlaylistTracks(playlist); }) == 0) {
            ++succeeded;
            EXPECT_EQ(playlist.GetTrackIds(), want.trackIds);
        }
        if (connection_.IsLost()) {  // while its late load may still complete
            CLKSettings::Get().requestWaitMs = 5000;
            Reopen();
        }
    }
    EXPECT_GT(succeeded, 0);
}

}  // namespace
