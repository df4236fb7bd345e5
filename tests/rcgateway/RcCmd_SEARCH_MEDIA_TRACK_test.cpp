/*
 * Tests the paged listing of an album's or playlist's tracks. Each reply page is read into
 * entries, and while tracks are still missing a request for the remainder goes out, until the
 * count is met, EOF arrives, a page comes back empty or a page fails. The tests answer through the
 * fixture and watch the single "media_tracks" callback and the requests the fake transport sent.
 */
#include "RcCmd_SEARCH_MEDIA_TRACK.h"

#include <gtest/gtest.h>

#include "BrowseGatewayFixture.h"
#include "RcLocalError.h"

namespace {

class TrackListingTest : public BrowseGatewayFixture {
  public:
    void SetUp() override { startSilent(); }
    // A reply page of album `album` holding tracks [from, from + n) of ids 70 + position.
    static std::vector<TestParam> page(uint32_t album, uint32_t from, uint32_t n, bool eof) {
        // Indices 0 to 6 echo the request, and each track then adds AT, ID and NAME, so the second
        // track's ID sits at index 11.
        std::vector<TestParam> p{{"SEARCH", ""},
                                 {"MEDIA", ""},
                                 {"ID", std::to_string(album)},
                                 {"TRACK", ""},
                                 {"FROM", std::to_string(from)},
                                 {"FOR", std::to_string(n)},
                                 {"NONE", ""}};
        for (uint32_t k = from; k < from + n; ++k)
            p.insert(p.end(), {{"AT", std::to_string(k)}, {"ID", std::to_string(70 + k)}, {"NAME", "t"}});
        if (eof) p.push_back({"EOF", ""});
        return p;
    }
    std::vector<RecordingBrowseGWCB::Call> done() { return cb_.of("media_tracks"); }
};

TEST_F(TrackListingTest, PagesUntilTheCountIsReached) {
    // Wants 3 tracks from position 1; the first page brings 2, so the listing stays open and asks
    // FROM 3 FOR 1 for the one still missing.
    const int id = bg()->searchMediaTracks(7, 1, 3, false);
    answerLast(page(7, 1, 2, false));
    EXPECT_TRUE(done().empty());
    EXPECT_EQ(lastSentText(transport_), "SEARCH server <MEDIA><ID>7<TRACK><FROM>3<FOR>1");
    answerLast(page(7, 3, 1, false));
    const auto calls = done();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].cmdId, id);
    EXPECT_EQ(calls[0].result.code, 0);
    EXPECT_FALSE(calls[0].flag);
    ASSERT_EQ(calls[0].entries.size(), 3u);
    EXPECT_EQ(calls[0].entries[2].id, 73u);
    EXPECT_EQ(calls[0].entries[2].num, 3u);
    EXPECT_EQ(transport_.numSent(), 2u);
}

TEST_F(TrackListingTest, EndOfListCompletesAtOnce) {
    bg()->searchMediaTracks(7, 1, 999, true);
    // Index 10 follows the first track's AT, ID and NAME at indices 7 to 9; the page's EOF ends
    // the listing although 999 were asked for.
    std::vector<TestParam> p = page(7, 1, 2, true);
    p.insert(p.begin() + 10, {"NONE", ""});  // the first track has no audio
    answerLast(p);
    const auto calls = done();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].flag);
    ASSERT_EQ(calls[0].entries.size(), 2u);
    EXPECT_FALSE(calls[0].entries[0].media);
    EXPECT_TRUE(calls[0].entries[1].media);
    EXPECT_EQ(calls[0].entries[0].recordtype, LT_ALBUMTRACKS);
}

TEST_F(TrackListingTest, EmptyPageWithoutEofCompletes) {
    bg()->searchMediaTracks(7, 1, 999, true);
    // An empty page ends the listing even without EOF, and nothing more is sent.
    answerLast(page(7, 1, 0, false));
    ASSERT_EQ(done().size(), 1u);
    EXPECT_EQ(done()[0].result.code, 0);
    EXPECT_EQ(transport_.numSent(), 1u);
}

TEST_F(TrackListingTest, UnreadablePagesFailTheListing) {
    struct Row {
        const char* name;
        std::vector<TestParam> second;  // the reply to the second page request
        size_t entries;
    } rows[] = {
        {"another album's page", page(8, 3, 2, true), 2},
        {"entry without its ID",
         [] {
             auto p = page(7, 3, 2, true);
             p[11].tag = "IX";  // the second entry's ID
             return p;
         }(),
         3},
        {"no SEARCH echo",
         [] {
             auto p = page(7, 3, 2, true);
             p[0].tag = "FIND";
             return p;
         }(),
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cb_.calls.clear();
        const int id = bg()->searchMediaTracks(7, 1, 10, true);
        // The first page delivers positions 1 and 2, so each failing reply answers the FROM 3
        // request that the error message names.
        answerLast(page(7, 1, 2, false));
        answerLast(row.second);
        const auto calls = done();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].cmdId, id);
        EXPECT_EQ(calls[0].result.code, 2);
        EXPECT_EQ(calls[0].result.num, RCERR_UNREADABLE_PAGE);
        EXPECT_NE(calls[0].result.message.find("from 3"), std::string::npos) << calls[0].result.message;
        // Entries read before the failure are kept: the missing-ID row keeps 3, since the second
        // page's first entry is read before its second entry fails.
        EXPECT_EQ(calls[0].entries.size(), row.entries);
    }
}

TEST_F(TrackListingTest, ErrorOnALaterPageKeepsEarlierEntries) {
    bg()->searchPlaylistTracks(9, 1, 10, false);
    std::vector<TestParam> p = page(9, 1, 2, false);
    // PLAYLIST in the echo matches the playlist request; the error number 7 comes from the failure
    // acknowledgement's text.
    p[1].tag = "PLAYLIST";
    answerLast(p);
    failLast("ERROR", "07 playlist gone");
    const auto calls = done();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].result.code, 2);
    EXPECT_EQ(calls[0].result.num, 7);
    ASSERT_EQ(calls[0].entries.size(), 2u);
    EXPECT_EQ(calls[0].entries[0].recordtype, LT_PLTRACKS);
}

}  // namespace
