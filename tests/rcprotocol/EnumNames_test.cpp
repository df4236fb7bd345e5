/*
 * Checks the RcEnumNames tables and the RcKeywords list. NameToEnum and EnumToName must invert
 * each other on every row. A lookup that misses must give -1, nullptr or "unknown_enum_value". The
 * keywords must stay short, uppercase and strictly sorted.
 */
#include "EnumNames.h"

#include <gtest/gtest.h>

#include <cstring>

#include "RcKeywords.h"

namespace {

using namespace RcEnumNames;

// Matching is exact: a change of case fails in the same way as a null name or a null table, and
// each of these gives -1.
TEST(EnumNames, LookupsAreExactAndCaseSensitive) {
    EXPECT_EQ(NameToEnum(TrackDBItems, "Any"), 7);
    EXPECT_EQ(NameToEnum(TrackDBItems, "ANY"), -1);
    EXPECT_EQ(NameToEnum(LookupItemKinds, "Text"), 1);
    EXPECT_EQ(NameToEnum(LookupItemKinds, "TEXT"), -1);
    EXPECT_EQ(NameToEnum(TrackDBItems, nullptr), -1);
    EXPECT_EQ(NameToEnum(nullptr, "Any"), -1);
}

// 3 falls between TrackDBItems values but names nothing; EnumToName reports this as nullptr, while
// EnumToString returns a fixed text instead.
TEST(EnumNames, UnknownNumbers) {
    EXPECT_EQ(EnumToName(TrackDBItems, 3), nullptr);
    EXPECT_EQ(EnumToString(TrackDBItems, 3), "unknown_enum_value");
    EXPECT_EQ(EnumToString(LookupEventNames, 0), "None");
    EXPECT_EQ(EnumToName(nullptr, 0), nullptr);
}

TEST(EnumNames, EmptyNameFindsNothing) {
    for (const EnumNameEntry* table : {LookupEventNames, LookupServiceStates, LookupItemKinds, media_src_type,
                                       TrackDBUpdateType, TrackDBItems, SelectListKinds})
        EXPECT_EQ(NameToEnum(table, ""), -1);
}

// Positions are protocol numbers: every row maps both ways.
TEST(EnumNames, TablesRoundTrip) {
    // rows counts the entries before the terminator and last is the highest value; TrackDBItems
    // has 4 rows but reaches 7, and LookupItemKinds has 3 rows ending at 3, so values are not
    // dense from zero.
    struct Row {
        const EnumNameEntry* table;
        int rows;
        int last;
        const char* lastName;
    } rows[] = {
        {LookupEventNames, 15, 14, "AllCoverArtFailed"},
        {LookupServiceStates, 4, 3, "DISCONNECTING"},
        {LookupItemKinds, 3, 3, "Any"},
        {media_src_type, 3, 2, "CD"},
        {TrackDBUpdateType, 6, 5, "RESET"},
        {TrackDBItems, 4, 7, "Any"},
        {SelectListKinds, 5, 4, "PRESET"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lastName);
        int n = 0;
        // Each table ends at the entry whose name is nullptr, so n counts the real rows.
        for (const EnumNameEntry* e = r.table; e->name != nullptr; ++e, ++n)
            EXPECT_EQ(NameToEnum(r.table, EnumToName(r.table, e->value)), e->value);
        EXPECT_EQ(n, r.rows);
        EXPECT_STREQ(EnumToName(r.table, r.last), r.lastName);
    }
}

// Two nulls compare equal, a null never equals the empty string, and case matters.
TEST(EnumNames, StrEqual) {
    EXPECT_EQ(StrEqual(nullptr, nullptr), 1);
    EXPECT_EQ(StrEqual(nullptr, ""), 0);
    EXPECT_EQ(StrEqual("", nullptr), 0);
    EXPECT_EQ(StrEqual("ab", "ab"), 1);
    EXPECT_EQ(StrEqual("ab", "aB"), 0);
}

TEST(RcKeywords, WordsFitTagsAndAreInOrder) {
    using namespace RcKeywords;
    for (int i = 0; i < kNumKeywords; ++i) {
        const char* w = AllKeywords[i];
        SCOPED_TRACE(w);
        // Eleven characters is the longest word allowed, and the strictly increasing strcmp order
        // below also rules out duplicates.
        EXPECT_LE(std::strlen(w), 11u);
        for (const char* p = w; *p != '\0'; ++p)
            EXPECT_TRUE((*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9'));
        if (i > 0) {
            EXPECT_LT(std::strcmp(AllKeywords[i - 1], w), 0);
        }
    }
    EXPECT_STREQ(AllKeywords[0], "ABORT");
    EXPECT_STREQ(AllKeywords[kNumKeywords - 1], "YES");
}

TEST(RcKeywords, NamesThatClashElsewhereAreDistinct) {
    using namespace RcKeywords;
    // EOF is also a standard C macro, so the keyword is reached through kw_EOF; the kw_ and val_
    // spellings of one word must hold equal text.
    EXPECT_STREQ(kw_EOF, "EOF");
    EXPECT_STREQ(kw_ON, val_ON);
    EXPECT_STREQ(kw_OFF, val_OFF);
    EXPECT_STREQ(kw_LEFT, val_LEFT);
    EXPECT_STREQ(val_UNKNOWN, "UNKNOWN");
    EXPECT_STREQ(val_DISCONNECTING, "DISCONNECTING");
    EXPECT_STREQ(ServerDestId, "server");
}

}  // namespace
