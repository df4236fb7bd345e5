/*
 * Tests the cache listing composite, reached through the browse gateway's doCacheList calls, and
 * the cache synchronisation composite used on its own. A listing opens a cached list with SEARCH
 * CACHE OPEN and, given a name, first finds it. It then reads pages with LIST requests until the
 * count is met, EOF arrives or a page is empty. It completes once under the id the gateway
 * returned. Tests either let a BrowseTestServer answer or reply to each request by hand. They
 * check requests, entries and codes, version-dependent FIXED listing of artist albums, the
 * synchronisation's find modes, and the release of commands whose sequence characters are reused.
 */
#include "CompCmd_DO_CACHE_LIST.h"

#include <gtest/gtest.h>

#include <functional>

#include "BrowseGatewayFixture.h"
#include "CmdGateway.h"
#include "CompCmd_SEARCH_CACHE_SYNCH.h"
#include "RcLocalError.h"

namespace {

class CacheListTest : public BrowseGatewayFixture {
  public:
    // Runs a whole-album listing of count entries from 1 against server.
    RecordingBrowseGWCB::Call listAlbums(const BrowseTestServer& server, const std::string& name = "",
                                         bool exact = false) {
        startWith(server);
        // The range 1 to 999999 covers the whole list.
        listId = bg()->doCacheListMedia(name, exact, 1, 999999);
        transport_.deliverAll();
        auto calls = cb_.of("list_media");
        EXPECT_EQ(calls.size(), 1u);
        // An empty Call is returned when nothing completed, so later checks fail instead of
        // reading past an empty vector.
        return calls.empty() ? RecordingBrowseGWCB::Call() : calls[0];
    }
    int listId = -1;
};

TEST_F(CacheListTest, PagesCompleteOnceUnderTheFirstId) {
    BrowseTestServer server = BrowseTestServer::generated(25, 0);
    server.pageSize = 10;
    const auto call = listAlbums(server);
    EXPECT_EQ(call.cmdId, listId);
    EXPECT_EQ(call.result.code, 0);
    EXPECT_EQ(call.a, 25u);
    ASSERT_EQ(call.entries.size(), 25u);
    EXPECT_EQ(call.entries[24].name, "Album 25");
    // The generated server gives album n the id 100 * n, so Album 25 has id 2500.
    EXPECT_EQ(call.entries[24].id, 2500u);
    ASSERT_EQ(transport_.numSent(), 4u);
    EXPECT_EQ(sentDescribed(transport_, 0), "SEARCH server <CACHE><OPEN>MEDIA");
    // The first LIST asks for all 25 without FROM. The server returns 10, so the next asks FROM 11
    // for the remaining 15, and then FROM 21 for the last 5.
    EXPECT_EQ(sentDescribed(transport_, 1), "SEARCH server <CACHE><LIST><MARKER>MMEDIA<FOR>25");
    EXPECT_EQ(sentDescribed(transport_, 2), "SEARCH server <CACHE><LIST><MARKER>MMEDIA<FROM>11<FOR>15");
    EXPECT_EQ(sentDescribed(transport_, 3), "SEARCH server <CACHE><LIST><MARKER>MMEDIA<FROM>21<FOR>5");
}

TEST_F(CacheListTest, UnreadablePageFailsWithTheEntriesReadSoFar) {
    BrowseTestServer server = BrowseTestServer::generated(25, 0);
    server.pageSize = 10;
    server.unreadablePages = {11};
    const auto call = listAlbums(server);
    EXPECT_EQ(call.cmdId, listId);
    EXPECT_EQ(call.result.code, 2);
    EXPECT_EQ(call.result.num, RCERR_UNREADABLE_PAGE);
    EXPECT_NE(call.result.message.find("from 11"), std::string::npos) << call.result.message;
    EXPECT_EQ(call.entries.size(), 11u);  // the first page and the entry before the damaged one
    EXPECT_EQ(transport_.numSent(), 3u);  // no page after the unreadable one
}

TEST_F(CacheListTest, EmptyPageWithoutEofEndsTheListing) {
    startSilent();
    bg()->doCacheListMedia("", false, 1, 999999);
    answerLast({{"SEARCH", ""}, {"CACHE", ""}, {"OPEN", "MEDIA"}, {"MARKER", "m"}, {"COUNT", "4"}});
    // A page with FOR 0 and no EOF ends the listing at once: it succeeds with the opened count of
    // 4, no entries and no further LIST.
    answerLast({{"SEARCH", ""}, {"CACHE", ""}, {"LIST", ""}, {"MARKER", "m"}, {"FROM", "1"}, {"FOR", "0"}});
    const auto calls = cb_.of("list_media");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].result.code, 0);
    EXPECT_EQ(calls[0].a, 4u);
    EXPECT_TRUE(calls[0].entries.empty());
    EXPECT_EQ(transport_.numSent(), 2u);
}

TEST_F(CacheListTest, ErrorOnSecondPageKeepsFirstPage) {
    startSilent();
    bg()->doCacheListPlaylists("", false, 1, 999999);
    answerLast({{"SEARCH", ""}, {"CACHE", ""}, {"OPEN", "PLAYLIST"}, {"MARKER", "m"}, {"COUNT", "3"}});
    answerLast({{"SEARCH", ""},
                {"CACHE", ""},
                {"LIST", ""},
                {"MARKER", "m"},
                {"FROM", "1"},
                {"FOR", "1"},
                {"AT", "1"},
                {"NAME", "Mix"},
                {"ID", "8"}});
    // One of three entries arrived, so the next page starts at 2 for the remaining 2.
    EXPECT_EQ(lastSentText(transport_), "SEARCH server <CACHE><LIST><MARKER>m<FROM>2<FOR>2");
    failLast("ERROR", "11 cache closed");
    const auto calls = cb_.of("list_playlist");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].result.code, 2);
    // The error text "11" is read as a hexadecimal number, giving 0x11.
    EXPECT_EQ(calls[0].result.num, 0x11);
    ASSERT_EQ(calls[0].entries.size(), 1u);
    EXPECT_EQ(calls[0].entries[0].name, "Mix");
}

TEST_F(CacheListTest, EachListReachesItsOwnSlot) {
    struct Row {
        const char* name;
        std::function<int(BrowseGateway*)> send;
        const char* list;  // the list name opened
        std::vector<TestParam> entry;
        const char* op;
        int kind;
    } rows[] = {
        {"genres",
         [](BrowseGateway* b) { return b->doCacheListGenres(1, 10); },
         "GENRE",
         {{"AT", "1"}, {"NAME", "Pop"}},
         "list_genre",
         LT_GENRE},
        {"presets",
         [](BrowseGateway* b) { return b->doCacheListPresets(1, 10); },
         "PRESET",
         {{"AT", "1"}, {"NAME", "Pop"}, {"ID", "352321537"}},
         "list_preset",
         LT_PRESET},
        {"artists",
         [](BrowseGateway* b) { return b->doCacheListArtists("", false, 1, 10); },
         "ARTIST",
         {{"AT", "1"}, {"NAME", "Pop"}},
         "list_artist",
         LT_ARTIST},
        {"playlists",
         [](BrowseGateway* b) { return b->doCacheListPlaylists("", false, 1, 10); },
         "PLAYLIST",
         {{"AT", "1"}, {"NAME", "Pop"}, {"ID", "8"}},
         "list_playlist",
         LT_PLAYLIST},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        startSilent();
        cb_.calls.clear();
        const int id = row.send(bg());
        // Each kind opens a list named after it.
        EXPECT_EQ(lastSentText(transport_), std::string("SEARCH server <CACHE><OPEN>") + row.list);
        answerLast({{"SEARCH", ""}, {"CACHE", ""}, {"OPEN", row.list}, {"MARKER", "m"}, {"COUNT", "1"}});
        // No name to search for: the listing follows the open directly.
        EXPECT_EQ(lastSentText(transport_), "SEARCH server <CACHE><LIST><MARKER>m<FOR>1");
        std::vector<TestParam> page{{"SEARCH", ""},  {"CACHE", ""}, {"LIST", ""},
                                    {"MARKER", "m"}, {"FROM", "1"}, {"FOR", "1"}};
        page.insert(page.end(), row.entry.begin(), row.entry.end());
        page.push_back({"EOF", ""});
        answerLast(page);
        // Exactly one callback in all, so no other slot was reached as well.
        ASSERT_EQ(cb_.calls.size(), 1u);
        const auto calls = cb_.of(row.op);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].cmdId, id);
        EXPECT_EQ(calls[0].result.code, 0);
        EXPECT_EQ(calls[0].a, 1u);
        ASSERT_EQ(calls[0].entries.size(), 1u);
        EXPECT_EQ(calls[0].entries[0].recordtype, row.kind);
        EXPECT_EQ(calls[0].entries[0].name, "Pop");
    }
}

TEST_F(CacheListTest, ExactSearchWithoutMatchListsNothing) {
    const auto call = listAlbums(BrowseTestServer::generated(5, 0), "No such album", true);
    EXPECT_EQ(call.result.code, 0);
    EXPECT_EQ(call.a, 0u);
    EXPECT_TRUE(call.entries.empty());
    // An exact search sends the name as NAME. With no match the count is 0 and no LIST follows.
    ASSERT_EQ(transport_.numSent(), 2u);  // OPEN and FIND, no LIST
    EXPECT_EQ(sentDescribed(transport_, 1),
              "SEARCH server <CACHE><FIND><MARKER>MMEDIA<NAME>No such album<FOR>");
}

TEST_F(CacheListTest, StartTextSearchListsFromTheFirstMatch) {
    BrowseTestServer server = BrowseTestServer::generated(12, 0);  // "Album 1", "Album 10" .. "Album 12"
    const auto call = listAlbums(server, "Album 1", false);
    ASSERT_EQ(transport_.numSent(), 3u);
    // A non-exact search sends the text as START instead of NAME, and listing begins at the first
    // match.
    EXPECT_EQ(sentDescribed(transport_, 1), "SEARCH server <CACHE><FIND><MARKER>MMEDIA<START>Album 1<FOR>");
    EXPECT_EQ(call.a, 4u);  // Album 1, 10, 11, 12 match
    ASSERT_FALSE(call.entries.empty());
    EXPECT_EQ(call.entries[0].name, "Album 1");
}

// Records the completion of a listing the browse gateway has no slot for.
struct ListProbe {
    void done(CompCmd_DO_CACHE_LIST* l, GWCmdResult& r) {
        ++calls;
        code = r.code;
        // The entries are copied when the listing completes, so the checks do not depend on the
        // listing object afterwards.
        entries = l->entries();
    }
    int calls = 0;
    int code = -1;
    std::vector<BrowseItem> entries;
};

TEST_F(CacheListTest, ArtistAlbumsAreFixedOnNewerServers) {
    for (const char* version : {"01.03", "01.04"}) {
        SCOPED_TRACE(version);
        startSilent(version);
        // On 01.04 artist-album listings ask for FIXED pages read as albums (NAME is the album,
        // ARTIST the artist). On 01.03 NAME is the artist and MEDIA the album. Both shapes must
        // yield name Gold and artist Abba.
        const bool newer = std::string(version) == "01.04";
        // These two listings are built only to read fixed() and recordKind(); they are never
        // started.
        CompCmd_DO_CACHE_LIST artistAlbums(LT_ARTISTMEDIA, gw_.get(), "Abba", false, 1, 10);
        EXPECT_EQ(artistAlbums.fixed(), newer);
        EXPECT_EQ(artistAlbums.recordKind(), newer ? LT_MEDIA : LT_ARTISTMEDIA);
        CompCmd_DO_CACHE_LIST albums(LT_MEDIA, gw_.get(), "", false, 1, 10);
        EXPECT_FALSE(albums.fixed());
        EXPECT_EQ(albums.recordKind(), LT_MEDIA);

        // Over the wire: FIXED is asked for, and the page is read in the matching entry shape.
        ListProbe probe;
        // Artist albums have no browse gateway slot, so this listing is started directly and
        // reports to the probe.
        auto* listing = new CompCmd_DO_CACHE_LIST(LT_ARTISTMEDIA, gw_.get(), "", false, 1, 10);
        listing->setCallback(MakeCallBack(&probe, &ListProbe::done));
        listing->start();
        answerLast({{"SEARCH", ""}, {"CACHE", ""}, {"OPEN", "ARTISTMEDIA"}, {"MARKER", "m"}, {"COUNT", "1"}});
        EXPECT_EQ(lastSentText(transport_), newer ? "SEARCH server <CACHE><LIST><MARKER>m<FOR>1<FIXED>"
                                                  : "SEARCH server <CACHE><LIST><MARKER>m<FOR>1");
        std::vector<TestParam> page{{"SEARCH", ""},  {"CACHE", ""}, {"LIST", ""},
                                    {"MARKER", "m"}, {"FROM", "1"}, {"FOR", "1"}};
        if (newer)
            page.insert(page.end(),
                        {{"AT", "1"}, {"NAME", "Gold"}, {"ID", "5"}, {"ARTIST", "Abba"}, {"GENRE", "Pop"}});
        else
            page.insert(page.end(), {{"AT", "1"}, {"NAME", "Abba"}, {"MEDIA", "Gold"}, {"ID", "5"}});
        page.push_back({"EOF", ""});
        answerLast(page);
        ASSERT_EQ(probe.calls, 1);
        EXPECT_EQ(probe.code, 0);
        ASSERT_EQ(probe.entries.size(), 1u);
        EXPECT_EQ(probe.entries[0].recordtype, newer ? LT_MEDIA : LT_ARTISTMEDIA);
        EXPECT_EQ(probe.entries[0].name, "Gold");
        EXPECT_EQ(probe.entries[0].artist, "Abba");
        EXPECT_EQ(probe.entries[0].id, 5u);
    }
}

// Records the completion of a bare synchronisation.
struct SynchProbe {
    void done(CompCmd_SEARCH_CACHE_SYNCH* s, GWCmdResult& r) {
        ++calls;
        result = r;
        index = s->index();
    }
    int calls = 0;
    GWCmdResult result;
    int index = 0;
};

// Rows cover each find mode. Exact match with a restricting name, and an unknown mode (9), send
// nothing and fail with RCERR_NOTHING_SENT. A not-found id gives index -1. A find reply that
// cannot be read completes nothing, so calls is 0.
TEST_F(CacheListTest, SynchronisationModes) {
    struct Row {
        const char* name;
        int mode;
        const char* text;
        const char* within;                // the name restricting the range, when not empty
        std::vector<TestParam> findReply;  // empty: the find step sends nothing
        int code, num, index;
        int calls = 1;  // 0: the find reply cannot be read and nothing completes
    } rows[] = {
        {"by id, not found",
         SCS_FINDID,
         "42",
         "",
         {{"SEARCH", ""}, {"CACHE", ""}, {"FIND", ""}, {"MARKER", "m"}, {"ID", "42"}, {"NONE", ""}},
         0,
         0,
         -1},
        {"by id, found",
         SCS_FINDID,
         "42",
         "",
         {{"SEARCH", ""}, {"CACHE", ""}, {"FIND", ""}, {"MARKER", "m"}, {"ID", "42"}, {"FROM", "7"}},
         0,
         0,
         7},
        {"exact name with a restricting name", SCS_MATCHEXACT, "x", "Abba", {}, 2, RCERR_NOTHING_SENT, -1},
        {"unknown mode", 9, "x", "", {}, 2, RCERR_NOTHING_SENT, -1},
        {"by start text within a name",
         SCS_FINDSTART,
         "x",
         "Abba",
         {{"SEARCH", ""},
          {"CACHE", ""},
          {"FIND", ""},
          {"MARKER", "m"},
          {"START", "x"},
          {"FROM", "3"},
          {"FOR", "1"}},
         0,
         0,
         3},
        {"by id, neither FROM nor NONE",
         SCS_FINDID,
         "42",
         "",
         {{"SEARCH", ""}, {"CACHE", ""}, {"FIND", ""}, {"MARKER", "m"}, {"ID", "42"}, {"AT", "7"}},
         0,
         0,
         -1,
         0},
        {"by start text, unexpected tag",
         SCS_FINDSTART,
         "x",
         "",
         {{"SEARCH", ""}, {"CACHE", ""}, {"FIND", ""}, {"MARKER", "m"}, {"FROM", "2"}, {"COLOUR", "red"}},
         0,
         0,
         -1,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        startSilent();
        SynchProbe probe;
        const std::string within = row.within;
        auto* synch = new CompCmd_SEARCH_CACHE_SYNCH(gw_.get(), nullptr, "MEDIA", row.mode, row.text, within);
        synch->setCallback(MakeCallBack(&probe, &SynchProbe::done));
        synch->start();
        answerLast({{"SEARCH", ""}, {"CACHE", ""}, {"OPEN", "MEDIA"}, {"MARKER", "m"}, {"COUNT", "9"}});
        // With a restricting name, a FIND on that name comes right after the open; its reply (FROM
        // 2 FOR 3) is answered before the row's own find.
        if (!within.empty())
            answerLast(
                {{"SEARCH", ""}, {"CACHE", ""}, {"FIND", ""}, {"MARKER", "m"}, {"FROM", "2"}, {"FOR", "3"}});
        if (!row.findReply.empty()) answerLast(row.findReply);
        EXPECT_EQ(probe.calls, row.calls);
        // When nothing completed, the probe still holds its initial values, so there is nothing
        // more to compare.
        if (row.calls == 0) continue;
        EXPECT_EQ(probe.result.code, row.code);
        EXPECT_EQ(probe.result.num, row.num);
        EXPECT_EQ(probe.index, row.index);
    }
}

TEST_F(CacheListTest, UnreadableOpenReplyDoesNotComplete) {
    startSilent();
    bg()->doCacheListMedia("", false, 1, 10);
    // The reply carries LIST where OPEN is expected, so it is not read as an open: nothing
    // completes and no page is asked for.
    answerLast({{"SEARCH", ""}, {"CACHE", ""}, {"LIST", "MEDIA"}, {"MARKER", "m"}, {"COUNT", "4"}});
    EXPECT_TRUE(cb_.calls.empty());
    EXPECT_EQ(transport_.numSent(), 1u);
}

}  // namespace

namespace {

// Sets *gone when the last reference on it is released.
struct ReleaseProbe : GW_rctr {
    explicit ReleaseProbe(bool* gone) : gone_(gone) {}
    // gone_ must outlive the probe, since the destructor writes through it.
    ~ReleaseProbe() override { *gone_ = true; }
    bool* gone_;
};

TEST_F(CacheListTest, EvictedListingReleasesItsComposites) {
    startSilent();
    bool gone = false;
    // The synchronisation is handed the probe; gone turning true shows the probe was let go when
    // the synchronisation was evicted.
    auto* synch =
        new CompCmd_SEARCH_CACHE_SYNCH(gw_.get(), new ReleaseProbe(&gone), "MEDIA", SCS_FINDSTART, "", "");
    synch->start();  // OPEN is never answered
    bg()->doCacheListMedia("", false, 1, 10);
    answerLast({{"SEARCH", ""}, {"CACHE", ""}, {"OPEN", "MEDIA"}, {"MARKER", "m"}, {"COUNT", "30"}});
    // The listing is now waiting on its first page while the synchronisation still waits on its
    // open.
    ASSERT_EQ(lastSentText(transport_), "SEARCH server <CACHE><LIST><MARKER>m<FOR>10");
    EXPECT_FALSE(gone);
    for (int i = 0; i < 62; ++i) bg()->statusFree();  // reuses every sequence character once
    EXPECT_TRUE(gone);
    EXPECT_TRUE(cb_.calls.empty());  // evicted commands complete nothing; LSan checks the listing is freed
}

}  // namespace
