/*
 * Checks BrowseItem::parse against a table of list kinds. Each case fills a Packet with an ACK
 * parameter and then the entry's own parameters, and parses from index 2. It then compares the
 * success flag, how far the index advanced and every field of the result. A stale num is planted
 * before each parse, so the table also shows which kinds set num and which leave it untouched. Two
 * smaller tests pin the stream output format and the names listTypeToString gives.
 */
#include "BrowseItem.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

#include "Packet.h"

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// ASSERT_TRUE here ends only this helper when AddParam refuses. The calling test goes on, so the
// remaining checks report mismatches too.
void fill(Packet& pkt, const Params& params) {
    for (const auto& p : params) ASSERT_TRUE(pkt.AddParam(p.first, p.second));
}

// One table row: ok is the expected return of parse, consumed is how many parameters the index
// must move past, and expect holds every field the loop compares.
struct EntryCase {
    const char* name;
    int kind;
    Params params;
    bool ok;
    int consumed;
    BrowseItem expect;
};

// Builds a fully specified item from positional values, in the same order as the fields the test
// loop compares.
BrowseItem item(uint32_t idx, int type, uint32_t num, const char* name, uint32_t id, const char* artist,
                const char* genre, bool media) {
    BrowseItem b;
    b.idx = idx;
    b.recordtype = type;
    b.num = num;
    b.name = name;
    b.id = id;
    b.artist = artist;
    b.genre = genre;
    b.media = media;
    return b;
}

TEST(BrowseItemTest, ParsesEachKind) {
    const uint32_t kStale = 99;  // num left over from an earlier entry
    // Worked cases: "artist ignores what follows" consumes 2 of its 3 parameters, so id stays 0.
    // The track kinds set num to 2 from AT. "album cut short" still advances the index by the full
    // 5 an album takes, although only 2 parameters follow. The misspelt ID fails after 3.
    const EntryCase cases[] = {
        {"album",
         LT_MEDIA,
         {{"AT", "3"}, {"NAME", "x"}, {"ID", "17"}, {"ARTIST", "y"}, {"GENRE", "z"}},
         true,
         5,
         item(3, LT_MEDIA, kStale, "x", 17, "y", "z", false)},
        {"artist ignores what follows",
         LT_ARTIST,
         {{"AT", "1"}, {"NAME", "Abba"}, {"ID", "5"}},
         true,
         2,
         item(1, LT_ARTIST, kStale, "Abba", 0, "", "", false)},
        {"playlist",
         LT_PLAYLIST,
         {{"AT", "2"}, {"NAME", "Mix"}, {"ID", "8"}},
         true,
         3,
         item(2, LT_PLAYLIST, kStale, "Mix", 8, "", "", false)},
        {"artist's album",
         LT_ARTISTMEDIA,
         {{"AT", "4"}, {"NAME", "Abba"}, {"MEDIA", "Gold"}, {"ID", "9"}},
         true,
         4,
         item(4, LT_ARTISTMEDIA, kStale, "Gold", 9, "Abba", "", false)},
        {"genre's album",
         LT_GENREMEDIA,
         {{"AT", "4"}, {"NAME", "Pop"}, {"MEDIA", "Gold"}, {"ID", "9"}, {"ARTIST", "Abba"}},
         true,
         5,
         item(4, LT_GENREMEDIA, kStale, "Gold", 9, "Abba", "Pop", false)},
        {"track with NONE",
         LT_ALBUMTRACKS,
         {{"AT", "2"}, {"ID", "30"}, {"NAME", "t"}, {"NONE", ""}},
         true,
         4,
         item(2, LT_ALBUMTRACKS, 2, "t", 30, "", "", false)},
        {"track before next entry",
         LT_PLTRACKS,
         {{"AT", "2"}, {"ID", "30"}, {"NAME", "t"}, {"AT", "3"}},
         true,
         3,
         item(2, LT_PLTRACKS, 2, "t", 30, "", "", true)},
        {"track with misspelt ID",
         LT_ALBUMTRACKS,
         {{"AT", "2"}, {"IDX", "30"}, {"NAME", "t"}, {"NONE", ""}},
         false,
         3,
         item(2, LT_ALBUMTRACKS, 2, "", 0, "", "", true)},
        {"preset",
         LT_PRESET,
         {{"AT", "1"}, {"NAME", "P"}, {"ID", std::to_string(PresetIdBase + 4)}},
         true,
         3,
         item(1, LT_PRESET, 5, "P", PresetIdBase + 4, "", "", false)},
        {"unknown kind 3",
         3,
         {{"AT", "1"}, {"NAME", "x"}},
         false,
         1,
         item(1, 3, kStale, "", 0, "", "", false)},
        {"unknown kind 0", 0, {{"AT", "1"}}, false, 1, item(1, 0, kStale, "", 0, "", "", false)},
        {"album cut short",
         LT_MEDIA,
         {{"AT", "1"}, {"NAME", "x"}},
         false,
         5,
         item(1, LT_MEDIA, kStale, "x", 0, "", "", false)},
    };
    // SCOPED_TRACE tags every failure with the row's name, since all rows share one set of
    // assertions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Packet pkt;
        pkt.AddParam("ACK", "OK");
        fill(pkt, c.params);
        BrowseItem got;
        // Plants the leftover value that the kinds which do not set num must keep.
        got.num = kStale;
        int index = 2;
        // parse advances index in place, so the next check compares 2 plus the row's consumed
        // count.
        EXPECT_EQ(BrowseItem::parse(c.kind, got, pkt, index), c.ok);
        EXPECT_EQ(index, 2 + c.consumed);
        EXPECT_EQ(got.idx, c.expect.idx);
        EXPECT_EQ(got.recordtype, c.expect.recordtype);
        EXPECT_EQ(got.num, c.expect.num);
        EXPECT_EQ(got.name, c.expect.name);
        EXPECT_EQ(got.id, c.expect.id);
        EXPECT_EQ(got.artist, c.expect.artist);
        EXPECT_EQ(got.genre, c.expect.genre);
        EXPECT_EQ(got.media, c.expect.media);
    }
}

// The expected string fixes the field order: num and media come last, and the bool media prints as
// 1.
TEST(BrowseItemTest, PrintsAllFields) {
    std::ostringstream os;
    os << item(3, LT_MEDIA, 0, "x", 17, "y", "z", true);
    EXPECT_EQ(os.str(), "idx 3 recordtype MEDIA name x id 17 artist y genre z num 0 media 1");
}

// Kind 0 has a name ("UNKNOWN") but kind 3 yields an empty string; kind 3 is also the one parse
// rejects above.
TEST(BrowseItemTest, ListTypeNames) {
    EXPECT_EQ(listTypeToString(LT_ALBUMTRACKS), "ALBUMTRACKS");
    EXPECT_EQ(listTypeToString(LT_PRESET), "PRESET");
    EXPECT_EQ(listTypeToString(0), "UNKNOWN");
    EXPECT_EQ(listTypeToString(3), "");
}

}  // namespace
