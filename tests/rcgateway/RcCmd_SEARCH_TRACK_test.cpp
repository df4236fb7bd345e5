/*
 * Tests the single-record lookups: one track by id, optionally with its album, and one album by
 * id. Each test feeds a table of reply shapes and checks the fields copied into the "track" or
 * "media" callback. An unreadable track reply still completes, with an error, while an album reply
 * without MEDIA produces no callback at all.
 */
#include "RcCmd_SEARCH_TRACK.h"

#include <gtest/gtest.h>

#include "BrowseGatewayFixture.h"
#include "RcCmd_SEARCH_MEDIA.h"

namespace {

class DetailsTest : public BrowseGatewayFixture {
  public:
    void SetUp() override { startSilent(); }
};

TEST_F(DetailsTest, TrackReplies) {
    // The head carries the track's id, type and length, where 0:03:05 is 185 seconds; the tail's
    // empty MEDIA followed by ID names the album, 4; the album part is what a full request adds.
    const std::vector<TestParam> head{{"ID", "9"}, {"TYPE", "MP3"}, {"LEN", "0:03:05"}};
    const std::vector<TestParam> tail{{"NAME", "Song"}, {"ARTIST", "Abba"}, {"MEDIA", ""}, {"ID", "4"}};
    const std::vector<TestParam> album{{"LEN", "0:40:00"}, {"NUM", "2"},       {"TOTAL", "12"},
                                       {"NAME", "Gold"},   {"ARTIST", "Abba"}, {"GENRE", "Pop"}};
    // Concatenates the parts in order, so each row states its reply as a sequence of the pieces
    // above.
    auto join = [](std::initializer_list<std::vector<TestParam>> parts) {
        std::vector<TestParam> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Row {
        const char* name;
        bool full;
        std::vector<TestParam> reply;
        bool readable;  // false: the request fails
        int compr;
        uint32_t albumId;
        const char* albumName;
    } rows[] = {
        {"plain", false, join({head, tail}), true, 0, 4, ""},
        {"with compression", false, join({head, {{"COMPR", "2"}}, tail}), true, 2, 4, ""},
        {"full", true, join({head, tail, album}), true, 0, 4, "Gold"},
        {"album marker with a value", false,
         join({head, {{"NAME", "Song"}, {"ARTIST", "Abba"}, {"MEDIA", "x"}, {"ID", "4"}}}), false, 0, 0, ""},
        {"another shape", false, {{"BOGUS", "1"}}, false, 0, 0, ""},
        {"no length", false, join({{{"ID", "9"}, {"TYPE", "MP3"}}, tail}), false, 0, 0, ""},
        {"full without the album", true, join({head, tail}), false, 0, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cb_.calls.clear();
        // The second argument asks for the full reply, and the callback's flag echoes it.
        const int id = bg()->searchTrack(9, row.full);
        answerLast(row.reply);
        const auto calls = cb_.of("track");
        ASSERT_EQ(calls.size(), 1u);  // completes once, readable or not
        const auto& c = calls[0];
        EXPECT_EQ(c.cmdId, id);
        if (!row.readable) {
            // A reply that cannot be read is no answer: its request fails, never with the OK result.
            EXPECT_EQ(c.result.code, GWCmdResult::ERROR);
            EXPECT_NE(c.result.num, 0);
            EXPECT_NE(c.result.message.find("SEARCH TRACK"), std::string::npos) << c.result.message;
            continue;
        }
        // For a readable reply the expected text is the artist and the type joined by a slash.
        EXPECT_EQ(c.result.code, GWCmdResult::OK);
        EXPECT_EQ(c.item.id, 9u);
        EXPECT_EQ(c.item.name, "Song");
        EXPECT_EQ(c.text, "Abba/MP3");
        EXPECT_EQ(c.length.totalSeconds(), 185u);
        EXPECT_EQ(c.compr, row.compr);
        EXPECT_EQ(c.flag, row.full);
        // Plain rows still take album id 4 from the tail, but only a full reply fills the album
        // name.
        EXPECT_EQ(c.album.id, row.albumId);
        EXPECT_EQ(c.album.name, row.albumName);
        if (row.full) {
            EXPECT_EQ(c.album.num, 2u);
            EXPECT_EQ(c.album.genre, "Pop");
            EXPECT_EQ(c.b, 2400u);  // album length in seconds
            EXPECT_EQ(c.a, 12u);
        }
    }
}

TEST_F(DetailsTest, AlbumReplies) {
    struct Row {
        const char* name;
        std::vector<TestParam> reply;
        bool completes, lookup, can;
    } rows[] = {
        {"all fields",
         {{"MEDIA", ""},
          {"ID", "5"},
          {"TYPE", "CD"},
          {"TOTAL", "11"},
          {"SOURCE", "cd"},
          {"LEN", "0:45:10"},
          {"NAME", "Gold"},
          {"ARTIST", "Abba"},
          {"GENRE", "Pop"},
          {"LOOKUP", "YES"},
          {"CAN", "NO"}},
         true,
         true,
         false},
        {"CAN out of context",
         {{"MEDIA", ""}, {"ID", "5"}, {"CAN", "NO"}, {"LOOKUP", "YES"}},
         true,
         true,
         true},
        {"both cleared", {{"MEDIA", ""}, {"ID", "5"}, {"LOOKUP", "NO"}, {"CAN", "NO"}}, true, false, false},
        {"unknown tag", {{"MEDIA", ""}, {"ID", "5"}, {"COLOUR", "red"}}, true, false, true},
        {"no MEDIA", {{"ID", "5"}}, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cb_.calls.clear();
        bg()->searchMedia(5);
        answerLast(row.reply);
        const auto calls = cb_.of("media");
        // A reply without the leading MEDIA is not taken as the answer, so no callback fires.
        ASSERT_EQ(calls.size(), row.completes ? 1u : 0u);
        if (!row.completes) continue;
        EXPECT_EQ(calls[0].album.id, 5u);
        EXPECT_EQ(calls[0].album.recordtype, LT_MEDIA);
        // LOOKUP sets the flag. CAN sets b to 0 only when it follows LOOKUP, so the row giving CAN
        // first keeps the default 1, as does the row whose unknown tag is skipped without failing
        // the reply.
        EXPECT_EQ(calls[0].flag, row.lookup);
        EXPECT_EQ(calls[0].b, row.can ? 1u : 0u);
    }
    // The full row's values.
    bg()->searchMedia(5);
    answerLast(rows[0].reply);
    const auto c = cb_.of("media").back();
    EXPECT_EQ(c.album.name, "Gold");
    EXPECT_EQ(c.album.artist, "Abba");
    EXPECT_EQ(c.album.genre, "Pop");
    // Text joins TYPE and SOURCE, a holds TOTAL, and 0:45:10 gives 45 * 60 + 10 = 2710 seconds.
    EXPECT_EQ(c.text, "CD/cd");
    EXPECT_EQ(c.a, 11u);
    EXPECT_EQ(c.length.totalSeconds(), 2710u);
}

}  // namespace
