/*
 * Tests the small value types of the gateway library: parsing and printing of durations, dates and
 * versions, and the names printed for destinations, enums and configuration types. It also covers
 * boolean words and text-to-number conversion with clamping. Most tests are tables whose row name
 * is traced, so a failure shows which input broke.
 */
#include <gtest/gtest.h>

#include "CfgType.h"
#include "GWDest.h"
#include "RcDate.h"
#include "RcEnums.h"
#include "RcHMS.h"
#include "RcText.h"
#include "RcTime.h"
#include "RcVersion.h"

namespace {

TEST(RcHMS, ParsesHoursMinutesSeconds) {
    struct Row {
        const char* name;
        const char* text;
        unsigned int seconds;
    };
    // A duration needs two colons and gives 0 with fewer. Empty or non-numeric parts count as 0
    // and hours are not limited to two digits, so "x:y:7" is 7 seconds and ":1:2" is 62.
    const Row rows[] = {
        {"full", "1:02:05", 3725},
        {"one colon", "02:05", 0},
        {"empty parts", "1::", 3600},
        {"no colon", "90", 0},
        {"empty", "", 0},
        {"junk parts", "x:y:7", 7},
        {"leading colon", ":1:2", 62},
        {"big hours", "100:00:00", 360000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RcHMS hms(row.text, 0);
        EXPECT_EQ(row.seconds, hms.totalSeconds());
    }
}

TEST(RcHMS, AccessorsAndPrinting) {
    RcHMS d("1:02:05", 250000);
    EXPECT_EQ(1u, d.hours());
    EXPECT_EQ(2u, d.minutes());
    EXPECT_EQ(5u, d.secs());
    EXPECT_EQ(250000u, d.microseconds());
    // Hours print only when non-zero, and the fraction shows milliseconds, so 250000 microseconds
    // print as .250.
    EXPECT_EQ("1:02:05.250", toString(d));
    // A single argument counts seconds: 65 is 1 minute 5.
    EXPECT_EQ("01:05.000", toString(RcHMS(65)));
    EXPECT_EQ("00:00.000", toString(RcHMS()));
}

TEST(RcDate, ParsesAndPrints) {
    RcDate d("2003-08-12");
    EXPECT_EQ(2003, d.year());
    EXPECT_EQ(8, d.month());
    EXPECT_EQ(12, d.day());
    EXPECT_EQ("2003-08-12", toString(d));
    EXPECT_EQ("2003-08-12", d.toString());
    RcDate partial("2003-08");
    // A date missing its day is rejected as a whole: the year reads 0 and the date prints as
    // zeros.
    EXPECT_EQ(0, partial.year());
    EXPECT_EQ("0000-00-00", partial.toString());
}

TEST(RcVersion, ParsesComparesAndPrints) {
    RcVersion v("1.3");
    EXPECT_EQ(1, v.major());
    EXPECT_EQ(3, v.minor());
    // Both parts print as two digits.
    EXPECT_EQ("01.03", toString(v));
    EXPECT_TRUE(v > RcVersion(1, 2));
    EXPECT_TRUE(v < RcVersion(1, 4));
    EXPECT_TRUE(v < RcVersion(2, 0));
    EXPECT_TRUE(v == RcVersion(1, 3));
    EXPECT_FALSE(v < v);
    // Text without a dot gives value 0.
    EXPECT_EQ(0u, RcVersion("12").value());
    // 65537 is 65536 + 1, so one is carried into the major and 1 stays as the minor.
    EXPECT_EQ(RcVersion(2, 1), RcVersion("1.65537"));  // minor carries into the major
    EXPECT_EQ("12.34", toString(RcVersion(12, 34)));
}

TEST(GWDest, PrintsAndCompares) {
    // Kind 1 prints as Playout with its index and kind 2 as Server without one. An unknown kind
    // prints empty, and a default destination says it is uninitialised.
    EXPECT_EQ("Playout[0]", toString(GWDest(1, 0)));
    EXPECT_EQ("Playout[3]", toString(GWDest(1, 3)));
    EXPECT_EQ("Server", toString(GWDest(2, 0)));
    EXPECT_EQ("Dest uninitialised", toString(GWDest()));
    EXPECT_EQ("", toString(GWDest(4, 0)));
    EXPECT_TRUE(GWDest(1, 2) == GWDest(1, 2));
    EXPECT_FALSE(GWDest(1, 2) == GWDest(1, 1));
}

TEST(RcEnums, Printers) {
    struct Row {
        const char* name;
        std::string printed;
        const char* expected;
    };
    // Values without a name print as an empty string, except the track database enums, which print
    // "unknown_enum_value". Some names drop their prefix, such as ALBUMTRACKS, and VC_ChangeRel
    // prints as "Change rel".
    const Row rows[] = {
        {"power run", toString(PM_RUN), "RUN"},
        {"power drowsy", toString(PM_DROWSY), "DROWSY"},
        {"power 0", toString(static_cast<PowerMode>(0)), ""},
        {"power 9", toString(static_cast<PowerMode>(9)), ""},
        {"lq", toString(LQ_active), "LQ_active"},
        {"online", toString(RCGW_ONLINE_DISCONNECTING), "RCGW_ONLINE_DISCONNECTING"},
        {"online 0", toString(static_cast<OnlineState>(0)), ""},
        {"play", toString(PRS_StoppedAtEnd), "PRS_StoppedAtEnd"},
        {"rewind", toString(RCGW_REWIND_IMMED), "RCGW_REWIND_IMMED"},
        {"cd media", toString(CD_PENDING), "CD_PENDING"},
        {"cd drive", toString(CD_RECORDING), "CD_RECORDING"},
        {"bci state", toString(BCI_NeedSynch), "BCI_NeedSynch"},
        {"bci result", toString(BCI_ListFull), "BCI_ListFull"},
        {"bci op", toString(BCI_DELETE), "BCI_DELETE"},
        {"bci op 0", toString(static_cast<BCIOp>(0)), ""},
        {"bci match", toString(BCI_MATCHPREV), "BCI_MATCHPREV"},
        {"list type", toString(LT_ALBUMTRACKS), "ALBUMTRACKS"},
        {"list type mask", toString(static_cast<ListType>(3)), ""},
        {"trackdb type", toString(TDBU_RESET), "RESET"},
        {"trackdb type 6", toString(static_cast<TrackDBUpdateType>(6)), "unknown_enum_value"},
        {"trackdb items any", toString(TDBI_Any), "Any"},
        {"trackdb items 3", toString(static_cast<TrackDBItems>(3)), "unknown_enum_value"},
        {"value change", toString(VC_ChangeRel), "Change rel"},
        {"media src", toString(MST_CD), "CD"},
        {"media src 3", toString(static_cast<media_src_type>(3)), ""},
        {"select list", toString(SLK_DPLIST), "DPLIST"},
        {"select by", toString(SB_SKIP), "SKIP"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, row.printed);
    }
}

TEST(RcEnums, SelectByParsesBothWays) {
    int v = 99;
    // Parsing is case-sensitive, and a failed parse or lookup leaves the output argument as it
    // was.
    EXPECT_TRUE(parseSelectBy("NUM", v));
    EXPECT_EQ(2, v);
    EXPECT_FALSE(parseSelectBy("num", v));
    EXPECT_EQ(2, v);
    std::string name = "x";
    EXPECT_TRUE(selectByName(3, name));
    EXPECT_EQ("SKIP", name);
    EXPECT_FALSE(selectByName(4, name));
    EXPECT_EQ("SKIP", name);
}

TEST(CfgType, NamesBothWaysAndBoolHelpers) {
    // Type names match case-sensitively; unknown types and the value 0 print as "<unknown
    // CFG_type>".
    EXPECT_EQ(CFG_BOOL, CfgTypeFromName("BOOL"));
    EXPECT_EQ(CFG_UNKNOWN, CfgTypeFromName("bool"));
    EXPECT_EQ(CFG_RO_STRING, CfgTypeFromName("RO_STRING"));
    EXPECT_EQ("TIME", toString(CFG_TIME));
    EXPECT_EQ("<unknown CFG_type>", toString(CFG_UNKNOWN));
    EXPECT_EQ("<unknown CFG_type>", toString(static_cast<CFG_type>(0)));
    // The boolean helpers ignore case ("True", "No") and accept the short "f"; an empty string is
    // not true.
    EXPECT_TRUE(CfgIsTrue("yes"));
    EXPECT_TRUE(CfgIsTrue("True"));
    EXPECT_FALSE(CfgIsTrue(""));
    EXPECT_FALSE(CfgIsTrue("no"));
    EXPECT_TRUE(CfgIsFalse("No"));
    EXPECT_TRUE(CfgIsFalse("f"));
    EXPECT_FALSE(CfgIsFalse("yes"));
}

TEST(RcText, AtoiReadsLikeAtoiAndClamps) {
    // As with atoi, leading spaces are skipped and reading stops at the first non-digit; a value
    // past int range clamps to 2147483647.
    EXPECT_EQ(42, rcAtoi(" 42abc"));
    EXPECT_EQ(-7, rcAtoi("-7"));
    EXPECT_EQ(0, rcAtoi("x"));
    EXPECT_EQ(2147483647, rcAtoi("99999999999999"));
}

// Ids and counts of 32 bits: one reader, two views that agree wherever the int view is exact.
TEST(RcText, AtoU32KeepsThirtyTwoBitNumbersWhole) {
    // Above 2147483647 the unsigned view stays exact while the int view clamps. A negative text
    // wraps in the unsigned view, so -1 gives 4294967295. A huge negative clamps to the int
    // minimum, which reads 2147483648 unsigned.
    const struct {
        const char* text;
        uint32_t u32;
        int i;
    } rows[] = {
        {"3221225473", 3221225473u, 2147483647},
        {"4294967295", 4294967295u, 2147483647},
        {" +12x", 12u, 12},
        {"\t7", 7u, 7},
        {"-1", 4294967295u, -1},
        {"", 0u, 0},
        {"id", 0u, 0},
        {"99999999999999999999999", 4294967295u, 2147483647},
        {"-99999999999999999999999", 2147483648u, -2147483647 - 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.u32, rcAtoU32(row.text));
        EXPECT_EQ(row.i, rcAtoi(row.text));
    }
}

}  // namespace

namespace {

TEST(RcTime, LocalTimeFields) {
    int day, month, year, hour, minute, second, usec;
    localTimeNow(day, month, year, hour, minute, second, usec);
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
    EXPECT_GE(year, 2000);
    // The test expects microseconds in whole milliseconds and below one second.
    EXPECT_EQ(0, usec % 1000);
    EXPECT_LT(usec, 1000000);
    EXPECT_GT(timeNow().sec(), 0);
}

}  // namespace
