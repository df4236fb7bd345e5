/*
 * Tests the parsing and text forms of the record-gateway value types. PktRecordEncoding walks a
 * packet's params from a caller-held index and fills a RecordEncoding, then toString renders it.
 * The tests also cover the mode word conversions, the comma splitting in ParseIdList, and the text
 * of CDData, its tracks and RecordProgress.
 */
#include "RecordEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CDData.h"
#include "FakeTransport.h"
#include "Packet.h"
#include "RcText.h"
#include "RecordProgress.h"

namespace {

// Params are added in vector order, so each param's position in the packet follows its position in
// the list, which the index values in these tests rely on.
void fill(Packet& p, const std::vector<TestParam>& params) {
    for (const TestParam& param : params) p.AddParam(param.tag, param.value);
}

TEST(RecordEncoding, ReadsEveryTagFromTheIndexOn) {
    Packet p;
    fill(p, {{"OK", ""},
             {"COMPR", ""},
             {"ID", "5"},
             {"TYPE", "WMA"},
             {"BPS", "192"},
             {"BITS", "24"},
             {"CHANS", "2"},
             {"FREQ", "48000"},
             {"MODE", "VBR"},
             {"CHANMODE", "Stereo"},
             {"HINT", "High quality"}});
    RecordEncoding e(9);
    // The index counts params from 1, so 3 is the ID param, the third one added. After all eleven
    // are read, the index is left at 12, one past the last.
    int index = 3;
    EXPECT_TRUE(RecordEncoding::PktRecordEncoding(e, p, index));
    EXPECT_EQ(12, index);
    // COMPR carries no value and prints as an empty tag. With no rptype flag set, nothing follows
    // "rptype" except the space before the first tag.
    EXPECT_EQ(
        " rptype <COMPR><ID>5<TYPE>WMA<BPS>192<BITS>24<CHANS>2<FREQ>48000<MODE>VBR<CHANMODE>Stereo<HINT>High "
        "quality",
        e.toString());
}

TEST(RecordEncoding, UnknownTagsAreSkippedAndReported) {
    Packet p;
    fill(p, {{"BPS", "128"}, {"LAYER", "3"}, {"MODE", "cbr"}, {"CHANMODE", "Mono"}, {"BITS", "16"}});
    RecordEncoding e(4);
    e.rptype = RecordEncoding::PLAYOUT | RecordEncoding::RECORD;
    int index = 1;
    LogCapture log;
    // The unknown LAYER tag makes the call return false, but reading does not stop there, so BITS
    // after it is still read.
    EXPECT_FALSE(RecordEncoding::PktRecordEncoding(e, p, index));
    EXPECT_TRUE(log.contains("RecordEncoding::PktRecordEncoding unexpected Param LAYER Arg 3")) << log.text();
    EXPECT_EQ(6, index);
    EXPECT_EQ(4, e.id);
    EXPECT_EQ(128, e.bps);
    EXPECT_EQ(16, e.bits);  // read after the unknown tag
    // Fields the packet never named keep their defaults of 0, empty or Undefined. MODE "cbr" is
    // lower case and matches no mode word, so it prints as Undefined.
    EXPECT_EQ(
        " rptype PLAYOUT RECORD <COMPR><ID>4<TYPE><BPS>128<BITS>16<CHANS>0<FREQ>0<MODE>Undefined"
        "<CHANMODE>Undefined<HINT>",
        e.toString());
}

// Matching is case-sensitive. 0, and any number with no word, maps to Undefined.
TEST(RecordEncoding, ModeWords) {
    EXPECT_EQ(1, RecordEncoding::ModeFromText("CBR"));
    EXPECT_EQ(2, RecordEncoding::ModeFromText("VBR"));
    EXPECT_EQ(0, RecordEncoding::ModeFromText("vbr"));
    EXPECT_EQ("Undefined", RecordEncoding::ModeToText(3));
    EXPECT_EQ(1, RecordEncoding::ChanModeFromText("Stereo"));
    EXPECT_EQ(0, RecordEncoding::ChanModeFromText("STEREO"));
    EXPECT_EQ("Stereo", RecordEncoding::ChanModeToText(1));
    EXPECT_EQ("Undefined", RecordEncoding::ChanModeToText(0));
}

// Each field between commas becomes one id, and an empty or non-numeric field reads as 0. Only a
// single trailing empty field is dropped: "4," gives {4}, but "1,," gives {1, 0}. An empty string
// adds nothing.
TEST(ParseIdList, SplitsAtEveryComma) {
    struct Row {
        const char* text;
        std::vector<int> ids;
    };
    const Row rows[] = {
        {"1,2,,3", {1, 2, 0, 3}}, {"", {}},        {"7", {7}}, {"4,", {4}}, {",5", {0, 5}},
        {" 6, x,-2", {6, 0, -2}}, {"1,,", {1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The leading 99 shows that ParseIdList appends to the vector rather than replacing it. It
        // is erased before the comparison.
        std::vector<int> ids{99};  // appended to, not replaced
        ParseIdList(ids, row.text);
        ids.erase(ids.begin());
        EXPECT_EQ(row.ids, ids);
    }
}

TEST(CDRecords, TextForms) {
    CDData d;
    d.name = "Abbey";
    d.artist = "B";
    d.genre = "Rock";
    d.tracks = {{7, "Come", 0, false}};
    EXPECT_FALSE(d.mediapresent());
    EXPECT_EQ("CD Name: Abbey Artist: B Genre Rock looked up or edited: NO mediapresent() 0", toString(d));
    d.tracks.push_back({8, "Something", 0, true});
    d.lookedUp = true;
    EXPECT_TRUE(d.mediapresent());
    EXPECT_EQ("CD Name: Abbey Artist: B Genre Rock looked up or edited: YES mediapresent() 1", toString(d));
    // The track text has no space between the id and "Name".
    EXPECT_EQ("Id 8Name Something Length 0 MediaPresent 1", toString(d.tracks[1]));
    d.clear();
    EXPECT_TRUE(d.name.empty() && d.artist.empty() && d.genre.empty() && d.tracks.empty() && !d.lookedUp);

    // The aggregate initialiser fills ttotal with 6 and tnum with 7, yet the text prints tnum
    // before ttotal.
    RecordProgress p{1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ("rtleft 1 trindex 2 trid 3 ttime 4 tleft 5 tnum 7 ttotal 6 mtime 8 mleft 9", toString(p));
}

}  // namespace
