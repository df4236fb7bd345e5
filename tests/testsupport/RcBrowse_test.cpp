// The simulated server's browse lists at the wire: every cache kind opened, found in and listed,
// playlists read, committed, renamed and deleted, presets cleared, the updates those edits send once
// subscribed, and the outdated marker of a cache an edit closed.
#include "RcBrowse.h"

#include <gtest/gtest.h>

#include "LibraryGenerator.h"
#include "RcWire.h"
#include "SimTestClient.h"

namespace {

using namespace orvosim;
using namespace simtest;
using Strings = std::vector<std::string>;

// A four-byte prefix on a playlist name. Names with it sort after all others in the playlist
// cache, as the START finds show.
const std::string kTemp("\xFF\xFF\xFF\xFF", 4);

class SimBrowseTest : public testing::Test {
  protected:
    // Adds an artist Abba whose album Gold becomes albums[2]. It then adds three playlists in the
    // order Zebra, the prefixed temporary one and Apple, plus two presets, and connects to the
    // remote-control port.
    void serve(FaultPlan faults = FaultPlan()) {
        lib_ = smallLibrary();
        const uint32_t b = lib_.createArtist("Abba");
        const uint32_t third = lib_.createAlbum("Gold", "", "Pop", "", b);
        lib_.addTrack(third, "G1", 3, 60, "x");
        SimAlbum& first = lib_.albums[0];
        lib_.playlists.push_back({lib_.freshPlaylistId(), "Zebra", {first.tracks[2].id, first.tracks[0].id}});
        lib_.playlists.push_back({lib_.freshPlaylistId(), kTemp + "Temp 1", {first.tracks[1].id}});
        lib_.playlists.push_back({lib_.freshPlaylistId(), "Apple", {lib_.albums[1].tracks[1].id}});
        lib_.presets = {{kPresetIdBase, "Morning"}, {kPresetIdBase + 1, "Evening"}};
        server_ = startSim(lib_, std::move(faults));
        ASSERT_TRUE(server_);
        ASSERT_EQ(client_.connect(server_->options().address, 6789), 0);
    }
    SimPacket ask(const std::string& cmd, std::vector<SimParam> params) {
        // exchange sends the request and reads its reply line, so each ask leaves no answer
        // unread.
        return exchange(client_, request(cmd, std::move(params), 'B'));
    }
    std::string open(const std::string& kind) {
        SimPacket reply = ask("SEARCH", {{"CACHE", ""}, {"OPEN", kind}});
        // Parameter 4 of a successful OPEN reply carries the marker. An empty string is returned
        // otherwise, so an error surfaces as an empty marker.
        return reply.tagAt(4, "MARKER") ? reply.params[4].value : std::string();
    }
    // The entries of a cache after its fixed reply parameters.
    Strings entries(const std::string& marker, std::vector<SimParam> extra = {}) {
        std::vector<SimParam> params{{"CACHE", ""}, {"LIST", ""}, {"MARKER", marker}};
        params.insert(params.end(), extra.begin(), extra.end());
        Strings all = paramTexts(ask("SEARCH", params));
        // A reply with seven or fewer parameters, such as an error, is returned whole so the test
        // shows it.
        return all.size() > 7 ? Strings(all.begin() + 7, all.end()) : all;
    }
    Strings find(const std::string& marker, std::vector<SimParam> params) {
        params.insert(params.begin(), {{"CACHE", ""}, {"FIND", ""}, {"MARKER", marker}});
        Strings all = paramTexts(ask("SEARCH", params));
        // Skips the five echoed parameters, but returns an error reply whole.
        return all.size() > 5 ? Strings(all.begin() + 5, all.end()) : all;
    }
    SimPacket next() {
        SimPacket p;
        // Reads a line the server sends unasked, such as an update after an edit.
        rcParse(client_.readLine(), &p);
        return p;
    }
    std::vector<uint32_t> playlist(uint32_t id) {
        // Looks in a fresh snapshot; an unknown id yields an empty list.
        for (const SimPlaylist& pl : server_->library().playlists)
            if (pl.id == id) return pl.trackIds;
        return {};
    }

    SimLibrary lib_;
    std::unique_ptr<SimServer> server_;
    TestClient client_;
};

TEST_F(SimBrowseTest, EveryListKindOpensAndListsInItsOwnForm) {
    serve();
    // Gold is albums[2] because serve() appends it after the two albums of the small library.
    const std::string gold = std::to_string(lib_.albums[2].id), first = std::to_string(lib_.albums[0].id);
    struct Row {
        const char* kind;
        char letter;
        std::vector<SimParam> extra;
        Strings expected;
    } rows[] = {
        {"ARTIST", 'a', {}, {"AT=1", "NAME=Abba", "AT=2", "NAME=Art <1>", "EOF="}},
        {"GENRE", 'g', {{"FOR", "1"}}, {"AT=1", "NAME=Jazz"}},
        {"PLAYLIST",
         'p',
         {{"FOR", "2"}},
         {"AT=1", "NAME=Apple", "ID=83886083", "AT=2", "NAME=Zebra", "ID=83886081"}},
        {"PRESET",
         'r',
         {},
         {"AT=1", "NAME=Morning", "ID=352321536", "AT=2", "NAME=Evening", "ID=352321537", "EOF="}},
        {"ARTISTMEDIA", 'A', {{"FOR", "1"}}, {"AT=1", "NAME=Abba", "MEDIA=Gold", "ID=" + gold}},
        {"ARTISTMEDIA",
         'A',
         {{"FOR", "1"}, {"FIXED", ""}},
         {"AT=1", "NAME=Gold", "ID=" + gold, "ARTIST=Abba", "GENRE=Pop"}},
        {"GENREMEDIA",
         'G',
         {{"FROM", "3"}},
         {"AT=3", "NAME=Rock", "MEDIA=First", "ID=" + first, "ARTIST=Art <1>", "EOF="}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const std::string marker = open(row.kind);
        ASSERT_FALSE(marker.empty());
        EXPECT_EQ(marker[0], row.letter);
        EXPECT_EQ(entries(marker, row.extra), row.expected);
    }
    // TRACK is a kind the cache does not open.
    EXPECT_EQ(paramTexts(ask("SEARCH", {{"CACHE", ""}, {"OPEN", "TRACK"}})),
              (Strings{"ERROR=", "MESSAGE=01 Unsupported list TRACK"}));
}

TEST_F(SimBrowseTest, FindsByIdByNameAndByStartText) {
    serve();
    const std::string albums = open("MEDIA"), byArtist = open("ARTISTMEDIA"), lists = open("PLAYLIST");
    const std::string second = std::to_string(lib_.albums[1].id);
    // The second album holds position 2 in the MEDIA cache.
    EXPECT_EQ(find(albums, {{"ID", second}}), (Strings{"ID=" + second, "FROM=2"}));
    EXPECT_EQ(find(albums, {{"ID", "99"}}), (Strings{"ID=99", "NONE="}));
    EXPECT_EQ(find(byArtist, {{"NAME", "Art <1>"}, {"FOR", ""}}), (Strings{"FROM=2", "FOR=2"}));
    EXPECT_EQ(find(byArtist, {{"NAME", "Art <1>"}, {"START", "s"}, {"NEXT", ""}}),
              (Strings{"FROM=3", "FOR=2"}));
    EXPECT_EQ(find(byArtist, {{"NAME", "Nobody"}, {"FOR", ""}}), (Strings{"NONE="}));
    // The lists sort as Apple, Zebra, then the temporary one. NEXT from "b" lands on position 2
    // and PREV on position 1, while FOR stays the cache's count of 3.
    EXPECT_EQ(find(lists, {{"START", "b"}, {"NEXT", ""}}), (Strings{"FROM=2", "FOR=3"}));
    EXPECT_EQ(find(lists, {{"START", "b"}, {"PREV", ""}}), (Strings{"FROM=1", "FOR=3"}));
    EXPECT_EQ(find(lists, {{"START", kTemp}}), (Strings{"FROM=3", "FOR=3"}));  // the temporary ones sort last
    EXPECT_EQ(find(lists, {{"START", kTemp + "z"}, {"NEXT", ""}}), (Strings{"NONE="}));
    // An unknown parameter and a marker no OPEN returned give two different errors.
    EXPECT_EQ(paramTexts(ask("SEARCH", {{"CACHE", ""}, {"FIND", ""}, {"MARKER", lists}, {"BOGUS", ""}})),
              (Strings{"ERROR=", "MESSAGE=01 Bad FIND"}));
    EXPECT_EQ(paramTexts(ask("SEARCH", {{"CACHE", ""}, {"FIND", ""}, {"MARKER", "p99"}, {"ID", "1"}})),
              (Strings{"ERROR=", "MESSAGE=02 Unknown marker"}));
}

TEST_F(SimBrowseTest, APlaylistsTracksInPagesWithTheNoMediaMarks) {
    serve();
    const std::string apple = std::to_string(lib_.playlists[2].id),
                      silent = std::to_string(lib_.albums[1].tracks[1].id);
    // NONE= in the request asks for no-media marks. The first album's second track has no media,
    // so its entry carries NONE=.
    EXPECT_EQ(
        paramTexts(ask(
            "SEARCH",
            {{"PLAYLIST", ""}, {"ID", apple}, {"TRACK", ""}, {"FROM", "1"}, {"FOR", "100"}, {"NONE", ""}})),
        (Strings{"OK=", "SEARCH=", "PLAYLIST=", "ID=" + apple, "TRACK=", "FROM=1", "FOR=1", "NONE=", "AT=1",
                 "ID=" + silent, "NAME=T2", "NONE=", "EOF="}));
    const std::string zebra = std::to_string(lib_.playlists[0].id);
    // Zebra holds two tracks, so a page from 2 for 5 returns only the second, T1, and reaches EOF.
    const Strings page = paramTexts(
        ask("SEARCH", {{"PLAYLIST", ""}, {"ID", zebra}, {"TRACK", ""}, {"FROM", "2"}, {"FOR", "5"}}));
    EXPECT_EQ(
        Strings(page.begin() + 6, page.end()),
        (Strings{"FOR=1", "AT=2", "ID=" + std::to_string(lib_.albums[0].tracks[0].id), "NAME=T1", "EOF="}));
    EXPECT_EQ(paramTexts(
                  ask("SEARCH", {{"PLAYLIST", ""}, {"ID", "7"}, {"TRACK", ""}, {"FROM", "1"}, {"FOR", "9"}})),
              (Strings{"ERROR=", "MESSAGE=02 No such playlist"}));
}

TEST_F(SimBrowseTest, CommitsWritePlaylistsAndTellSubscribers) {
    serve();
    const uint32_t n1 = lib_.albums[0].tracks[0].id, n2 = lib_.albums[0].tracks[1].id;
    const std::string t1 = std::to_string(n1), t2 = std::to_string(n2);
    const std::string before = open("PLAYLIST");
    // With both subscriptions on, each accepted edit below sends a PLAYLISTDB= line, then a
    // playlist CACHE close line.
    EXPECT_EQ(paramTexts(ask("STATUS", {{"UPDATE", ""}, {"PLAYLISTDB", "ON"}})), (Strings{"OK="}));
    EXPECT_EQ(paramTexts(ask("STATUS", {{"UPDATE", ""}, {"CACHE", ""}, {"CLOSE", "ON"}})), (Strings{"OK="}));
    // A new playlist by name, then a continuation appended to it by id.
    SimPacket made = ask("SEARCH", {{"COMMIT", ""}, {"ID", t1}, {"NAME", "Road"}, {"REPLACE", ""}});
    ASSERT_TRUE(made.tagAt(1, "PLAYLIST"));
    const std::string id = made.params[1].value;
    EXPECT_EQ(paramTexts(made), (Strings{"OK=", "PLAYLIST=" + id, "NAME=Road"}));
    EXPECT_EQ(paramTexts(next()), (Strings{"PLAYLISTDB="}));
    EXPECT_EQ(paramTexts(next()), (Strings{"CACHE=", "PLAYLIST=", "CLOSE="}));
    // Without REPLACE, the ids are appended in the given order to the existing one, giving n1, n2,
    // n1.
    ask("SEARCH", {{"COMMIT", ""}, {"ID", t2}, {"ID", t1}, {"PLAYLIST", id}});
    EXPECT_EQ(playlist(static_cast<uint32_t>(std::stoul(id))), (std::vector<uint32_t>{n1, n2, n1}));
    // Drains the two update lines so the later quiet check sees only the refusals.
    next(), next();
    // REPLACE discards the earlier content and keeps only n2.
    ask("SEARCH", {{"COMMIT", ""}, {"ID", t2}, {"PLAYLIST", id}, {"REPLACE", ""}});
    EXPECT_EQ(playlist(static_cast<uint32_t>(std::stoul(id))), (std::vector<uint32_t>{n2}));
    next(), next();
    // Without playlist or name: a new unnamed playlist.
    SimPacket unnamed = ask("SEARCH", {{"COMMIT", ""}, {"ID", t1}});
    ASSERT_TRUE(unnamed.tagAt(1, "PLAYLIST"));
    EXPECT_NE(unnamed.params[1].value, id);
    next(), next();
    // Refusals change nothing and tell nobody.
    EXPECT_EQ(paramTexts(ask("SEARCH", {{"COMMIT", ""}, {"ID", "5"}, {"PLAYLIST", id}})),
              (Strings{"ERROR=", "MESSAGE=02 No such track 5"}));
    EXPECT_EQ(paramTexts(ask("SEARCH", {{"COMMIT", ""}, {"ID", t1}, {"PLAYLIST", "42"}})),
              (Strings{"ERROR=", "MESSAGE=02 No such playlist"}));
    EXPECT_TRUE(client_.quietFor(100));
    // The cache opened before the edits is closed: its marker is outdated.
    EXPECT_EQ(paramTexts(ask("SEARCH", {{"CACHE", ""}, {"LIST", ""}, {"MARKER", before}})),
              (Strings{"ERROR=", "MESSAGE=16 Old marker"}));
}

// A playlist made from a counted search is an edit like any other: caches close, subscribers hear.
TEST_F(SimBrowseTest, ACountedCommitClosesThePlaylistCachesAndTellsSubscribers) {
    serve();
    const std::string before = open("PLAYLIST");
    ask("STATUS", {{"UPDATE", ""}, {"PLAYLISTDB", "ON"}});
    ask("STATUS", {{"UPDATE", ""}, {"CACHE", ""}, {"CLOSE", "ON"}});
    // A counted search returns a tag, in parameter 2, that a commit can turn into a playlist.
    SimPacket counted = ask("SEARCH", {{"COUNT", ""}, {"TRACKDB", ""}, {"CAT", "ARTIST"}});
    ASSERT_TRUE(counted.tagAt(2, "TAG"));
    const std::string tag = counted.params[2].value;
    auto commit = [&](const std::string& t) {
        return ask("SEARCH", {{"COMMIT", ""}, {"TAG", t}, {"SPLIST", ""}, {"NAME", "Road"}});
    };
    // Committing the same tag under the same name twice: the first makes Road, the second replaces
    // it, and each sends both updates.
    for (const char* round : {"made", "replaced"}) {
        SCOPED_TRACE(round);
        EXPECT_EQ(commit(tag).params.at(0).tag, "OK");
        EXPECT_EQ(paramTexts(next()), (Strings{"PLAYLISTDB="}));
        EXPECT_EQ(paramTexts(next()), (Strings{"CACHE=", "PLAYLIST=", "CLOSE="}));
    }
    EXPECT_EQ(paramTexts(commit("99")), (Strings{"ERROR=", "MESSAGE=02 No such tag"}));
    EXPECT_TRUE(client_.quietFor(100));  // a refused commit tells nobody
    EXPECT_EQ(find(before, {{"START", "a"}}), (Strings{"ERROR=", "MESSAGE=16 Old marker"}));
    // The fresh cache lists Apple, Road and Zebra, so Road is at position 2.
    EXPECT_EQ(find(open("PLAYLIST"), {{"NAME", "Road"}}), (Strings{"FROM=2", "FOR=1"}));
}

TEST_F(SimBrowseTest, PlaylistsRenamedAndDeletedAndPresetsCleared) {
    serve();
    const std::string zebra = std::to_string(lib_.playlists[0].id);
    EXPECT_EQ(paramTexts(ask("ALTER", {{"PLAYLIST", ""}, {"ID", zebra}, {"NAME", "Yak"}})), (Strings{"OK="}));
    // Zebra is still the first stored playlist, now under its new name.
    EXPECT_EQ(server_->library().playlists[0].name, "Yak");
    EXPECT_EQ(paramTexts(ask("DELETE", {{"PLAYLIST", ""}, {"ID", zebra}})), (Strings{"OK="}));
    EXPECT_EQ(server_->library().playlists.size(), 2u);
    // Deleting again refuses the id, because the playlist is gone.
    EXPECT_EQ(paramTexts(ask("DELETE", {{"PLAYLIST", ""}, {"ID", zebra}})),
              (Strings{"ERROR=", "MESSAGE=02 No such playlist"}));
    EXPECT_EQ(paramTexts(ask("PRESET", {{"ID", std::to_string(kPresetIdBase + 1)}, {"CLEAR", ""}})),
              (Strings{"OK="}));
    EXPECT_EQ(server_->library().presets.size(), 1u);
    // 1 is not among the preset ids, which start at kPresetIdBase.
    EXPECT_EQ(paramTexts(ask("PRESET", {{"ID", "1"}, {"CLEAR", ""}})),
              (Strings{"ERROR=", "MESSAGE=02 No such preset"}));
    EXPECT_TRUE(client_.quietFor(100));  // nobody subscribed
}

TEST_F(SimBrowseTest, DeletingAnAlbumClosesTheAlbumCaches) {
    serve();
    // Only cache-close updates are on, so the delete sends one line and no PLAYLISTDB line.
    ask("STATUS", {{"UPDATE", ""}, {"CACHE", ""}, {"CLOSE", "ON"}});
    const std::string albums = open("MEDIA"), artists = open("ARTIST"), lists = open("PLAYLIST");
    ask("DELETE", {{"MEDIA", ""}, {"ID", std::to_string(lib_.albums[2].id)}, {"TRACK", ""}});
    EXPECT_EQ(paramTexts(next()), (Strings{"CACHE=", "MEDIA=", "CLOSE="}));
    for (const std::string& marker : {albums, artists})
        EXPECT_EQ(find(marker, {{"START", "a"}}), (Strings{"ERROR=", "MESSAGE=16 Old marker"}));
    // The playlist cache is not closed by an album delete, so its marker still works.
    EXPECT_EQ(find(lists, {{"START", "a"}}), (Strings{"FROM=1", "FOR=3"}));  // untouched
}

TEST_F(SimBrowseTest, FaultsByKind) {
    FaultPlan faults;
    // Both rules fire once: the first FIND fails and the second succeeds. The commit request is
    // sent without exchange, because exchange would wait for a reply that never comes.
    faults.add({RequestKind::CacheFind, FaultAction::Error, 0, 1, 0, 0});
    faults.add({RequestKind::PlaylistCommit, FaultAction::NoReply, 0, 1, 0, 0});
    serve(faults);
    const std::string lists = open("PLAYLIST");
    EXPECT_EQ(find(lists, {{"START", "a"}})[0], "ERROR=");
    EXPECT_EQ(find(lists, {{"START", "a"}}), (Strings{"FROM=1", "FOR=3"}));
    ASSERT_TRUE(client_.send([&] {
        std::string text;
        rcEncode(request("SEARCH", {{"COMMIT", ""}}), 2, &text);
        return text;
    }()));
    EXPECT_TRUE(client_.quietFor(100));
    RequestKind kind;
    // Request kinds also parse from their lower-case hyphenated names.
    ASSERT_TRUE(parseRequestKind("playlist-tracks", &kind));
    EXPECT_EQ(kind, RequestKind::PlaylistTracks);
    EXPECT_FALSE(isPlayerKind(RequestKind::BrowseUpdates));
}

TEST(SimBrowseLibrary, GeneratedPlaylistsHoldEveryFewTracksInReverse) {
    const SimLibrary lib = generateLibrary({3, 4, 1, 1, 2});
    ASSERT_EQ(lib.playlists.size(), 2u);
    std::vector<uint32_t> all;
    for (const SimAlbum& a : lib.albums)
        for (const SimTrack& t : a.tracks) all.push_back(t.id);
    for (uint32_t p = 1; p <= 2; ++p) {
        SCOPED_TRACE(p);
        std::vector<uint32_t> expected;
        // Each playlist takes every (p + 1)th track in library order, starting at the first, and
        // reversed. With five tracks and p = 1, that is tracks 4, 2 and 0.
        for (size_t k = 0; k < all.size(); k += p + 1) expected.insert(expected.begin(), all[k]);
        EXPECT_EQ(lib.playlists[p - 1].trackIds, expected);
        // Generated playlist ids share the top byte of kPlaylistIdBase.
        EXPECT_EQ(lib.playlists[p - 1].id >> 24, kPlaylistIdBase >> 24);
    }
    EXPECT_EQ(lib.playlists[0].name, "Mix 01 <&> 100% \xE9t\xE9");
    // With a shorter list of counts, no playlists are generated.
    EXPECT_EQ(generateLibrary({3, 4, 1}).playlists.size(), 0u);
}

}  // namespace
