/*
 * Tests CBrowser against a simulated server reached through the BrowserTest fixture, and once with
 * a browser that is never attached. Each test opens the simulator with a library and an optional
 * fault plan, calls one or more browser requests, and then checks the results, the error code and
 * text that Code captures, and the transcript the simulator kept (Requests, Messages, Count).
 * Tests with several rows Open and Close once per row, so each row has its own faults and library
 * state. Several tests let one reply arrive late after an abort, a timeout or a reconnect, and
 * check that it never answers a later request.
 */
#include "connection/CBrowser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BrowseGateway.h"
#include "BrowsePLTracks.h"
#include "BrowserFixture.h"
#include "SocketTimeout.h"
#include "program/LKMessageBases.h"

namespace {

using orvosim::FaultAction;
using orvosim::RequestKind;
using orvosim::SimLibrary;

// The audio type of each server format code, as the servers define them.
int ExpectedType(uint32_t format) {
    // The format codes 2 to 8 map to the types 4, 1, 2, 3, 5, 6 and 7; any other code maps to 0.
    // For example, format 9 gives type 0, and so does format 0.
    switch (format) {
        case 2:
            return 4;
        case 3:
            return 1;
        case 4:
            return 2;
        case 5:
            return 3;
        case 6:
            return 5;
        case 7:
            return 6;
        case 8:
            return 7;
        default:
            return 0;
    }
}

// The inner text that follows the head when a wait of 1000 ms ends; the tests that expect it set
// the wait to 1000 just before the call.
const std::string kTimedOut1s = "\r\n\tTransaction Error: The transaction timed out after 1 seconds.";
// The inner text of the error reply the simulator gives for FaultAction::Error, carrying its error
// number 5.
const std::string kSimulatedError =
    "\r\n\tThe transaction failed with the following error : <ERROR> 5 05 Simulated failure.";

// Codes 0 to 10 cover every mapped format and several unmapped ones on each side.
TEST(CBrowserFormats, MapEveryFormatCodeBothWays) {
    for (int format = 0; format <= 10; ++format) {
        SCOPED_TRACE(format);
        int type = ExpectedType(static_cast<uint32_t>(format));
        EXPECT_EQ(CBrowser::TypeOfFormat(format), type);
        // The reverse mapping is checked only for types that some format gives, because 0 stands
        // for every unknown code.
        if (type != 0) {
            EXPECT_EQ(CBrowser::FormatOfType(type), static_cast<uint32_t>(format));
        }
    }
    EXPECT_EQ(CBrowser::FormatOfType(0), 0u);  // an unknown format is sent as unknown
    // Type 8 is not given by any format in the table, so it is sent as 0.
    EXPECT_EQ(CBrowser::FormatOfType(8), 0u);
}

// With no connection, each request throws CBrowserException with its own code. Its text is the
// request's head, then "\r\n\t", then the not-connected reason with a closing period.
TEST(CBrowserDetached, EveryRequestFailsWithItsCode) {
    InitMessageBases();
    CBrowser browser;  // never attached, as after a disconnect
    CAlbum album;
    album.SetTitle("Abbey Road");
    album.SetArtist("The Band");
    CTrack track;
    track.SetName("Come Together");
    track.SetServerId(7);
    track.SetHasMedia(true);
    // The lists start with one entry each, so the checks after the loop can show that a failed
    // request leaves them as they were.
    CAlbumList albums(1);
    CPlaylistList playlists(1);
    const std::string notConnected = "Not connected to the server";
    struct Row {
        const char* name;
        std::function<void()> call;
        int code;
        std::string text;
    };
    const Row rows[] = {
        {"albums", [&] { browser.GetAlbums(albums); }, 1,
         "Orvo Server Error: Failed to get album list.\r\n\t" + notConnected + "."},
        {"tracks", [&] { browser.GetAlbumTracks(album); }, 2,
         "Orvo Server Error: Failed to get the track info. Album  'Abbey Road', Track  - ' '\r\n\t" +
             notConnected + "."},
        {"playlists", [&] { browser.GetPlaylists(playlists); }, 13,
         "Orvo Server Error: Failed to get the list of playlists.\r\n\t" + notConnected + "."},
        {"download", [&] { browser.FetchTrackMedia(track, nullptr); }, 3,
         "Orvo Server Error: Failed to get track media for track 'Come Together' id 7.\r\n\t" + notConnected +
             "."},
        {"create", [&] { browser.CreateAlbum(album); }, 4,
         "Orvo Server Error: Failed to create album 'Abbey Road'.\r\n\t" + notConnected + "."},
        {"upload", [&] { browser.AddTrack(album, track, nullptr); }, 8,
         "Orvo Server Error: Failed to add track 'Come Together' on album 'Abbey Road'.\r\n\t" +
             notConnected + "."},
        {"delete track", [&] { browser.DeleteTrack(track); }, 9,
         "Orvo Server Error: Failed to delete track 'Come Together'.\r\n\t" + notConnected + "."},
        {"delete album", [&] { browser.DeleteAlbum(album); }, 10,
         "Orvo Server Error: Failed to delete album 'Abbey Road'.\r\n\t" + notConnected + "."},
        {"alter album", [&] { browser.AlterAlbum(album); }, 15,
         "Failed to format the error message. Could not load resource ID 44\r\n\t" + notConnected + "."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text;
        // CodeOf is given the exception type, so a different exception would not be counted as
        // this row's code.
        EXPECT_EQ(CodeOf<CBrowserException>(row.call, &text), row.code);
        EXPECT_EQ(text, row.text);
    }
    EXPECT_EQ(albums.size(), 1u);  // the outputs keep what they held
    EXPECT_EQ(playlists.size(), 1u);
    // AlbumExists gives false here instead of throwing like the other requests.
    EXPECT_FALSE(browser.AlbumExists(album));
}

// Thirty albums are enough to need more than one page of the cache list, and their CDDB ids are
// fetched only after the last page.
TEST_F(BrowserTest, ListsALibraryOfSeveralPagesWithItsCddbIds) {
    SimLibrary lib = orvosim::generateLibrary({30, 1, 1});
    Open(lib);
    CAlbumList albums(3);  // replaced, not appended to
    Browser().GetAlbums(albums);
    ASSERT_EQ(albums.size(), lib.albums.size());
    for (size_t i = 0; i < albums.size(); ++i) {
        SCOPED_TRACE(i);
        const orvosim::SimAlbum& want = lib.albums[i];
        EXPECT_EQ(albums[i].GetTitle(), want.title);
        EXPECT_EQ(albums[i].GetArtist(), want.artist);
        EXPECT_EQ(albums[i].GetGenre(), want.genre);
        EXPECT_EQ(albums[i].GetID(), want.id);
        EXPECT_EQ(albums[i].GetCDDBID(), want.cddbId);  // empty for every fifth album
        EXPECT_TRUE(albums[i].GetTracks().empty());
    }
    // Index 4 is the fifth album, which the generator leaves without a CDDB id.
    EXPECT_EQ(albums[4].GetCDDBID(), "");
    int pages = 0;
    // The check is a prefix match at position 0, so only the paging searches are counted.
    for (const std::string& r : Requests()) pages += r.rfind("SEARCH CACHE= LIST=", 0) == 0;
    EXPECT_GT(pages, 1);
    // One lookup per album, in list order, after the whole list.
    std::vector<orvosim::TranscriptEntry> lookups = Messages("CddbIdRequest");
    ASSERT_EQ(lookups.size(), lib.albums.size());
    for (size_t i = 0; i < lookups.size(); ++i)
        EXPECT_EQ(lookups[i].field("albumId"), std::to_string(lib.albums[i].id));
    std::vector<orvosim::TranscriptEntry> all = sim_->transcript();
    // firstLookup starts at all.size() to mean that no lookup has been seen yet; lastPage ends at
    // the index of the last SEARCH.
    size_t lastPage = 0, firstLookup = all.size();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].word == "SEARCH") lastPage = i;
        if (all[i].word == "CddbIdRequest" && firstLookup == all.size()) firstLookup = i;
    }
    // Every page comes before the first lookup, so the lookups start only after the whole list is
    // in.
    EXPECT_LT(lastPage, firstLookup);
}

TEST_F(BrowserTest, CddbLookupsLongerThanTheListWaitDoNotFailTheList) {
    SimLibrary lib = orvosim::generateLibrary({12, 1, 1});
    // Each of the 12 lookups is 150 ms late, which is 1.8 s in total. Each one is well inside the
    // 1000 ms wait, so the wait is counted per request and not over the whole list.
    Open(lib, Faults({{RequestKind::CddbId, FaultAction::Late, 0, 0, 0, 150}}));  // 1.8 s of lookups
    CLKSettings::Get().requestWaitMs = 1000;  // the list's, not the opening's
    CAlbumList albums;
    Browser().GetAlbums(albums);
    ASSERT_EQ(albums.size(), 12u);
    for (size_t i = 0; i < albums.size(); ++i) EXPECT_EQ(albums[i].GetCDDBID(), lib.albums[i].cddbId) << i;
}

// A lookup answered after its time-out drops the session (its late answer is never read for another
// album), and every id not read is read once more on a fresh session: each album gets its own id, and
// one whose id still cannot be read is handed back apart (or kept without it).
TEST_F(BrowserTest, ALookupAnsweredAfterItsTimeOutIsReadAgainOnAFreshSession) {
    // Each row sets how many lookups come late, counted from the first, and whether the browser
    // gets a list for the albums whose ids stay unread.
    struct Row {
        const char* name;
        uint32_t lateTimes;  // lookups answered late, from the first
        bool apart;          // the unread albums are asked for apart
        std::vector<size_t> unread;
    };
    // In the second row both tries for album 0 are late, so it is handed back apart. In the third
    // row no such list is given, so album 0 stays in the main list with an empty id.
    const Row rows[] = {
        {"late once", 1, true, {}},
        {"late on the second try too", 2, true, {0}},
        {"late on the second try too, kept", 2, false, {}},
    };
    // A late answer comes long after the time-out (the server's stop ends its wait), the others
    // well within it, however busy the machine.
    SocketTimeout shortened(1500);
    SimLibrary lib = orvosim::generateLibrary({3, 1, 1});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The late answers are held 600000 ms, far beyond the shortened 1500 ms timeout, so they
        // never fall inside a wait.
        Open(lib, Faults({{RequestKind::CddbId, FaultAction::Late, 0, row.lateTimes, 0, 600000}}));
        // Both lists start with one entry, which the call replaces.
        CAlbumList albums(1), unread(1);
        Browser().GetAlbums(albums, row.apart ? &unread : nullptr);
        // Where each album of a list stands in the server's library.
        auto positions = [&](const CAlbumList& list) {
            std::vector<size_t> at;
            for (const CAlbum& album : list) {
                for (size_t i = 0; i < lib.albums.size(); ++i) {
                    if (lib.albums[i].id == album.GetID()) at.push_back(i);
                }
            }
            return at;
        };
        if (row.apart) {
            EXPECT_EQ(positions(unread), row.unread);
        }
        const std::vector<size_t> listed = positions(albums);
        ASSERT_EQ(listed.size(), albums.size());
        // Each album is either listed or handed back apart, never both. The lookup count is then 1
        // late lookup on the first session plus 3 on the fresh one, so 4 in every row.
        EXPECT_EQ(listed.size() + row.unread.size(), lib.albums.size());
        for (size_t k = 0; k < albums.size(); ++k) {
            const size_t i = listed[k];
            SCOPED_TRACE(i);
            // Never another album's; none only for the one whose lookups were all late.
            EXPECT_EQ(albums[k].GetCDDBID(), i == 0 && row.lateTimes == 2 ? "" : lib.albums[i].cddbId);
        }
        // The late one on the first session (which went with it), then each once more.
        EXPECT_EQ(Messages("CddbIdRequest").size(), 1 + lib.albums.size());
        Close();
    }
}

TEST_F(BrowserTest, WithoutAnOpenTransferConnectionAlbumsHaveNoCddbId) {
    Serve();
    // Passing false opens no transfer connection, so no player messages, and no CDDB lookups, can
    // be sent.
    connection_.Connect(Host(), 6789, false);  // as the exporters connect
    connection_.Initialise(false, false, true, true);
    CAlbumList albums;
    Browser().GetAlbums(albums);
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[0].GetCDDBID(), "");
    // The transcript holds no player message at all, which shows that the list did not even try a
    // lookup.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BrowserTest, AFailedListKeepsTheOutputAsItWas) {
    struct Row {
        const char* name;
        FaultAction action;
        std::string inner;
    };
    // Both an error reply and no reply at all must fail the list with code 1 and leave the output
    // untouched.
    for (const Row& row : {Row{"error acknowledgement", FaultAction::Error, kSimulatedError},
                           Row{"no reply", FaultAction::NoReply, kTimedOut1s}}) {
        SCOPED_TRACE(row.name);
        // The opening runs with the normal wait; only the list afterwards is cut to 1000 ms, which
        // gives the "after 1 seconds" text.
        CLKSettings::Get().requestWaitMs = kRequestWaitMs;
        Open(Library(), Faults({{RequestKind::CacheList, row.action, 0, 0}}));
        CLKSettings::Get().requestWaitMs = 1000;  // the list's, not the opening's
        CAlbumList albums(1);
        albums[0].SetTitle("kept");
        std::string text;
        EXPECT_EQ(Code([&] { Browser().GetAlbums(albums); }, &text), 1);
        EXPECT_EQ(text, "Orvo Server Error: Failed to get album list." + row.inner);
        ASSERT_EQ(albums.size(), 1u);
        EXPECT_EQ(albums[0].GetTitle(), "kept");
        Close();
    }
}

TEST_F(BrowserTest, ListsEveryAlbumsTracksWithTypesAndLengths) {
    SimLibrary lib = orvosim::generateLibrary({3, 8, 16});
    lib.albums[0].tracks[0].lengthSeconds = 0;  // listed with media, but 0 s long
    lib.albums[0].tracks[1].format = 9;         // no audio type of ours
    Open(lib);
    for (const orvosim::SimAlbum& want : lib.albums) {
        SCOPED_TRACE(want.title);
        CAlbum album;
        album.SetID(want.id);
        album.SetTitle(want.title);
        album.GetTracks().resize(20);  // replaced
        Browser().GetAlbumTracks(album);
        const CTrackList& tracks = album.GetTracks();
        ASSERT_EQ(tracks.size(), want.tracks.size());
        for (size_t j = 0; j < tracks.size(); ++j) {
            const orvosim::SimTrack& t = want.tracks[j];
            SCOPED_TRACE(t.name);
            EXPECT_EQ(tracks[j].GetName(), t.name);
            EXPECT_EQ(tracks[j].GetServerId(), t.id);
            EXPECT_EQ(tracks[j].GetType(), ExpectedType(t.format));
            EXPECT_EQ(tracks[j].GetLength(), static_cast<int>(t.lengthSeconds));
            // The server's media flag is kept only when the length is not 0, so track 0 of album 0
            // comes back without media.
            EXPECT_EQ(tracks[j].GetHasMedia(), t.hasMedia && t.lengthSeconds != 0);
        }
        // Each album's tracks come from one MEDIA search over the fixed range FROM=1 FOR=999.
        EXPECT_EQ(Count("SEARCH MEDIA= ID=" + std::to_string(want.id) + " TRACK= FROM=1 FOR=999 NONE="), 1);
    }
    EXPECT_EQ(Count("SEARCH TRACK= ID=" + std::to_string(lib.albums[0].tracks[0].id)), 1);  // not FULL
}

TEST_F(BrowserTest, ATrackListingWithoutReplyNamesTheAlbumAndTrack) {
    SimLibrary lib = Library();
    struct Row {
        const char* name;
        RequestKind kind;
        uint32_t skip;
        std::string track;  // the name in the text
    };
    // In the first row the list itself gets no reply, so the text names no track, only a space. In
    // the second row the first track's details are answered and the second's are not, so that
    // track is named.
    for (const Row& row :
         {Row{"the list", RequestKind::AlbumTracks, 0, " "},
          Row{"the second track", RequestKind::TrackDetails, 1, lib.albums[0].tracks[1].name}}) {
        SCOPED_TRACE(row.name);
        CLKSettings::Get().requestWaitMs = kRequestWaitMs;
        Open(lib, Faults({{row.kind, FaultAction::NoReply, row.skip, 0}}));
        CLKSettings::Get().requestWaitMs = 1000;  // the listing's, not the opening's
        // Both the list's wait and the per-track wait are set to 1000, so whichever request goes
        // unanswered times out after 1 s.
        CLKSettings::Get().trackListWaitMs = 1000;
        CAlbum album;
        album.SetID(lib.albums[0].id);
        album.SetTitle(lib.albums[0].title);
        std::string text;
        EXPECT_EQ(Code([&] { Browser().GetAlbumTracks(album); }, &text), 2);
        EXPECT_EQ(text, "Orvo Server Error: Failed to get the track info. Album  '" + lib.albums[0].title +
                            "', Track  - '" + row.track + "'" + kTimedOut1s);
        Close();
    }
}

// A request's wait that ended at the user's abort leaves its reply to come later; the connection
// goes on (a clean-up after the abort uses it), and the late list never fills the next album.
TEST_F(BrowserTest, ALateTrackListNeverFillsAnotherAlbum) {
    SimLibrary lib = Library();
    // Only the first track list is late, by 300 ms; later lists are answered at once.
    Open(lib, Faults({{RequestKind::AlbumTracks, FaultAction::Late, 0, 1, 0, 300}}));
    bool aborted = true;
    // While aborted is true, the connection's abort check ends the first listing's wait at once
    // with code 2.
    const LentAbort lent(connection_, [&] { return aborted; });
    CAlbum first, second;
    first.SetID(lib.albums[0].id);
    second.SetID(lib.albums[1].id);
    EXPECT_EQ(Code([&] { Browser().GetAlbumTracks(first); }), 2);
    aborted = false;
    // 400 ms is longer than the 300 ms delay, so the late list for the first album has come in
    // before the second request is made.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the late list has arrived
    EXPECT_TRUE(first.GetTracks().empty());
    Browser().GetAlbumTracks(second);
    ASSERT_EQ(second.GetTracks().size(), lib.albums[1].tracks.size());
    EXPECT_EQ(second.GetTracks()[0].GetServerId(), lib.albums[1].tracks[0].id);
    // The first album's record stays empty even after the late list arrived and a second listing
    // ran.
    EXPECT_TRUE(first.GetTracks().empty());
}

TEST_F(BrowserTest, ListsPlaylistsButThoseMarkedHidden) {
    SimLibrary lib = Library();
    uint32_t mix = lib.createPlaylist("Mix <1>", {});
    // Of the three playlists created here, this one is hidden. The other two stay listed in
    // creation order, with their ids.
    lib.createPlaylist("\xFF\xFF\xFF\xFFqueue", {});
    uint32_t shorter = lib.createPlaylist("\xFF\xFF\xFFx", {});  // three bytes only: listed
    Open(lib);
    // The output starts with two entries, which the listing replaces.
    CPlaylistList playlists(2);
    Browser().GetPlaylists(playlists);
    ASSERT_EQ(playlists.size(), 2u);
    EXPECT_EQ(playlists[0].GetName(), "Mix <1>");
    EXPECT_EQ(playlists[0].GetId(), mix);
    EXPECT_EQ(playlists[1].GetName(), "\xFF\xFF\xFFx");
    EXPECT_EQ(playlists[1].GetId(), shorter);
}

TEST_F(BrowserTest, AFailedPlaylistListKeepsTheOutput) {
    // The playlist listing fails when the cache open gets an error reply, which gives code 13 and
    // the simulated error text.
    Open(Library(), Faults({{RequestKind::CacheOpen, FaultAction::Error, 0, 0}}));
    CPlaylistList playlists(1);
    std::string text;
    EXPECT_EQ(Code([&] { Browser().GetPlaylists(playlists); }, &text), 13);
    EXPECT_EQ(text, "Orvo Server Error: Failed to get the list of playlists." + kSimulatedError);
    EXPECT_EQ(playlists.size(), 1u);
}

TEST_F(BrowserTest, DeletesATrackAndAnAlbum) {
    SimLibrary lib = Library();
    Open(lib);
    CTrack track;
    track.SetName("gone");
    track.SetServerId(lib.albums[1].tracks[0].id);
    CAlbum album;
    album.SetTitle("also gone");
    album.SetID(lib.albums[0].id);
    Browser().DeleteTrack(track);
    Browser().DeleteAlbum(album);
    EXPECT_EQ(Count("DELETE TRACK= ID=" + std::to_string(track.GetServerId())), 1);
    // An album is deleted with a MEDIA delete on its id and an empty track field.
    EXPECT_EQ(Count("DELETE MEDIA= ID=" + std::to_string(album.GetID()) + " TRACK="), 1);
    SimLibrary now = sim_->library();
    ASSERT_EQ(now.albums.size(), 1u);
    EXPECT_EQ(now.findTrack(track.GetServerId()), nullptr);
    std::string text;
    // Deleting again fails with the server's own error text: code 9 for a track and code 10 for an
    // album.
    EXPECT_EQ(Code([&] { Browser().DeleteTrack(track); }, &text), 9);
    EXPECT_EQ(
        text,
        "Orvo Server Error: Failed to delete track 'gone'.\r\n\tThe transaction failed with the following "
        "error : <ERROR> 2 02 No such track.");
    EXPECT_EQ(Code([&] { Browser().DeleteAlbum(album); }, &text), 10);
    EXPECT_EQ(text,
              "Orvo Server Error: Failed to delete album 'also gone'.\r\n\tThe transaction failed with the "
              "following error : <ERROR> 2 02 No such album.");
}

TEST_F(BrowserTest, AReplyLateBeforeAReconnectNeverAnswersARequestAfterIt) {
    // A 300 ms wait is shown in whole seconds, so the second delete's timeout text reads "after 0
    // seconds".
    CLKSettings::Get().albumEditWaitMs = 300;
    SimLibrary lib = Library();
    // The first delete's OK comes 300 ms late. Every later delete gets no reply at all.
    Open(lib, Faults({{RequestKind::DeleteAlbum, FaultAction::Late, 0, 1, 0, 300},
                      {RequestKind::DeleteAlbum, FaultAction::NoReply, 1, 0}}));
    CAlbum album;
    album.SetTitle("first");
    album.SetID(lib.albums[0].id);
    bool aborted = true;  // the first delete's wait ends at the user's abort
    const LentAbort lent(connection_, [&] { return aborted; });
    std::string text;
    // The abort ends the first delete's wait before its late OK arrives.
    EXPECT_EQ(Code([&] { Browser().DeleteAlbum(album); }, &text), 10);
    EXPECT_EQ(text,
              "Orvo Server Error: Failed to delete album 'first'.\r\n\tTransaction Error: The transaction "
              "has been aborted.");
    aborted = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // its late OK has been received
    // The same opening requests again: the next delete gets the command id of the first one.
    connection_.Connect(Host(), 6789, true);
    connection_.Initialise(false, false, true, true);
    album.SetTitle("second");
    album.SetID(lib.albums[1].id);
    // The second delete goes out on the new connection with the same command id as the first. It
    // must not take the first delete's late OK, so it times out.
    EXPECT_EQ(Code([&] { Browser().DeleteAlbum(album); }, &text), 10);
    EXPECT_EQ(text,
              "Orvo Server Error: Failed to delete album 'second'.\r\n\tTransaction Error: The transaction "
              "timed out after 0 seconds.");
    // The late first delete did happen on the server, but the second did not.
    EXPECT_EQ(sim_->library().albums.size(), 1u);  // only the first went
}

TEST_F(BrowserTest, AConnectionTheServerDropsFailsThisAndEveryLaterWaitAtOnce) {
    CLKSettings::Get().albumEditWaitMs = 60000;
    SimLibrary lib = Library();
    // The connection is dropped at the first delete, and the later deletes find it already lost.
    Open(lib, Faults({{RequestKind::DeleteAlbum, FaultAction::Drop, 0, 1}}));
    const std::string lost =
        "\r\n\tThe transaction failed with the following error : The connection to the server was lost.";
    const auto start = std::chrono::steady_clock::now();
    for (const orvosim::SimAlbum& a : lib.albums) {
        CAlbum album;
        album.SetTitle(a.title);
        album.SetID(a.id);
        std::string text;
        // Each album's delete fails with code 10 and the lost-connection text, without waiting out
        // the 60 s wait.
        EXPECT_EQ(Code([&] { Browser().DeleteAlbum(album); }, &text), 10);
        EXPECT_EQ(text, "Orvo Server Error: Failed to delete album '" + a.title + "'." + lost);
    }
    // Even a single full 60 s wait would exceed this 30 s bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));  // not one wait
}

TEST_F(BrowserTest, DeletingAnAlbumWaitsItsOwnLength) {
    SimLibrary lib = Library();
    // The 500 ms late reply fits within the 3000 ms album-edit wait but not within the 200 ms
    // request wait, so the delete succeeding shows which wait is used.
    Open(lib, Faults({{RequestKind::DeleteAlbum, FaultAction::Late, 0, 0, 0, 500}}));
    CLKSettings::Get().requestWaitMs = 200;  // the other requests' wait is not the one used
    CLKSettings::Get().albumEditWaitMs = 3000;
    CAlbum album;
    album.SetID(lib.albums[0].id);
    Browser().DeleteAlbum(album);
    EXPECT_EQ(sim_->library().albums.size(), 1u);
}

TEST_F(BrowserTest, AltersAnAlbum) {
    SimLibrary lib = Library();
    Open(lib);
    CAlbum album;
    album.SetID(lib.albums[0].id);
    album.SetTitle("Renamed");
    album.SetArtist("Someone");
    album.SetGenre("Jazz");
    Browser().AlterAlbum(album);
    orvosim::SimAlbum now = sim_->library().albums[0];
    EXPECT_EQ(now.title, "Renamed");
    EXPECT_EQ(now.artist, "Someone");
    EXPECT_EQ(now.genre, "Jazz");
    // An id the server does not have makes the alter fail with code 15 and the server's error
    // text.
    album.SetID(12345);
    std::string text;
    EXPECT_EQ(Code([&] { Browser().AlterAlbum(album); }, &text), 15);
    EXPECT_EQ(text,
              "Failed to format the error message. Could not load resource ID 44\r\n\tThe transaction failed "
              "with the following error : <ERROR> 2 02 No such album.");
}

// ---- playlist tracks

// The ids of the simulated server's playlist id, in order.
std::vector<uint32_t> OnServer(const SimLibrary& lib, uint32_t id) {
    for (const orvosim::SimPlaylist& pl : lib.playlists)
        if (pl.id == id) return pl.trackIds;
    // An id with no playlist on the server gives an empty list.
    return {};
}

TEST_F(BrowserTest, ReadsAPlaylistsTrackIdsOnceEachInOrder) {
    SimLibrary lib = Library();
    // The order mixes albums and reverses tracks within one album, so keeping this order shows
    // that no sorting takes place.
    const std::vector<uint32_t> ids{lib.albums[1].tracks[0].id, lib.albums[0].tracks[1].id,
                                    lib.albums[0].tracks[0].id};
    CPlaylist playlist;
    playlist.SetName("Mix <1>");
    playlist.SetId(lib.createPlaylist("Mix <1>", ids));
    playlist.GetTrackIds() = {99};  // replaced, not added to
    Open(lib);
    Browser().GetPlaylistTracks(playlist);
    EXPECT_EQ(playlist.GetTrackIds(), ids);
}

TEST_F(BrowserTest, TheGeneratedPlaylistsAndACommittedOneAreReadBack) {
    SimLibrary lib = orvosim::generateLibrary({4, 6, 16, 1, 3});
    Open(lib);
    CPlaylistList playlists;
    Browser().GetPlaylists(playlists);
    // The generated library holds three playlists, and each one is read back with the same ids in
    // the same order as on the server.
    ASSERT_EQ(playlists.size(), 3u);
    for (CPlaylist& playlist : playlists) {
        SCOPED_TRACE(playlist.GetName());
        Browser().GetPlaylistTracks(playlist);
        EXPECT_FALSE(playlist.GetTrackIds().empty());
        EXPECT_EQ(playlist.GetTrackIds(), OnServer(lib, playlist.GetId()));
    }
    // A playlist the library commits is read back the same.
    BrowsePLTracks* road = Browser().GetBrowseGateway()->createNewPLTracks("Road", false);
    std::vector<uint32_t> ids;
    for (const orvosim::SimTrack& t : lib.albums[2].tracks) {
        ids.push_back(t.id);
        road->add_track(BrowseItem(LT_PLTRACKS, 0, t.id, t.name, true));
    }
    road->flush();
    road->Release();  // its write still holds it
    // Polls every 5 ms, for at most 5 s, until the server holds a playlist named "Road"; an id of
    // 0 means it has not arrived yet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    uint32_t id = 0;
    while (id == 0 && std::chrono::steady_clock::now() < deadline) {
        for (const orvosim::SimPlaylist& pl : sim_->library().playlists)
            if (pl.name == "Road") id = pl.id;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The same list is passed again, and it is replaced with the server's current playlists, now
    // including "Road".
    Browser().GetPlaylists(playlists);
    auto found = std::find_if(playlists.begin(), playlists.end(),
                              [](const CPlaylist& p) { return p.GetName() == "Road"; });
    ASSERT_NE(found, playlists.end());
    EXPECT_EQ(found->GetId(), id);
    Browser().GetPlaylistTracks(*found);
    EXPECT_EQ(found->GetTrackIds(), ids);
}

// Asking for an id the server does not know fails with code 14 and the server's error text.
TEST_F(BrowserTest, APlaylistTheServerRefusesFailsWithCode14) {
    Open();
    CPlaylist gone;
    gone.SetName("Gone");
    gone.SetId(0x5000099);
    gone.GetTrackIds() = {1};
    std::string text;
    EXPECT_EQ(Code([&] { Browser().GetPlaylistTracks(gone); }, &text), 14);
    EXPECT_EQ(
        text,
        "Orvo Server Error: Failed to get playlist tracks for 'Gone'.\r\n\tThe transaction failed with the "
        "following error : <ERROR> 2 02 No such playlist.");
    // Unlike a failed list, a failed playlist read leaves its track ids empty, not as they were.
    EXPECT_TRUE(gone.GetTrackIds().empty());
}

TEST_F(BrowserTest, ALateLoadNeverReachesTheNextRead) {
    SimLibrary lib = Library();
    const std::vector<uint32_t> first{lib.albums[0].tracks[0].id}, second{lib.albums[1].tracks[1].id};
    CPlaylist a, b;
    a.SetName("A");
    a.SetId(lib.createPlaylist("A", first));
    // The second playlist has no name set; only its id is needed for the read.
    b.SetId(lib.createPlaylist("B", second));
    // Only the first playlist load is late, by 300 ms.
    Open(lib, Faults({{RequestKind::PlaylistTracks, FaultAction::Late, 0, 1, 0, 300}}));
    bool aborted = true;  // the first read's wait ends at the user's abort
    const LentAbort lent(connection_, [&] { return aborted; });
    std::string text;
    EXPECT_EQ(Code([&] { Browser().GetPlaylistTracks(a); }, &text), 14);
    EXPECT_EQ(text,
              "Orvo Server Error: Failed to get playlist tracks for 'A'.\r\n\tTransaction Error: The "
              "transaction has been aborted.");
    aborted = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the late load has arrived
    // After the late load for "A" has arrived, its list is still empty.
    EXPECT_TRUE(a.GetTrackIds().empty());
    // The second read gets its own track ids, not the first playlist's late ones.
    Browser().GetPlaylistTracks(b);
    EXPECT_EQ(b.GetTrackIds(), second);
    EXPECT_TRUE(a.GetTrackIds().empty());
}

TEST(CBrowserDetached, ReadingAPlaylistDoesNothing) {
    CBrowser browser;
    CPlaylist playlist;
    playlist.GetTrackIds() = {5};
    // A detached browser reading a playlist neither throws nor touches the ids, unlike the other
    // requests, which throw.
    browser.GetPlaylistTracks(playlist);
    EXPECT_EQ(playlist.GetTrackIds(), (std::vector<uint32_t>{5}));
}

}  // namespace
