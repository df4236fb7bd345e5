/*
 * Tests the two conversions between Windows-1252 text and UTF-8. They must round-trip every byte,
 * including the five bytes Windows-1252 leaves undefined, and a character outside Windows-1252
 * must become '?'. A long input must convert in full, and errno must be left unchanged. The Case
 * table is read in both directions where the mapping is exact. Where it is lossy, the table is
 * read only from UTF-8 to Windows-1252.
 */
#include "Text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct Case {
    const char* name;
    std::string cp1252;
    std::string utf8;
};

// Each row is checked both ways. The five undefined bytes become the two-byte code points with the
// same value (0x81 becomes C2 81), which keeps them reversible, and an embedded NUL passes through
// in both directions.
TEST(TextTest, ConvertsBothWays) {
    const Case cases[] = {
        {"empty", "", ""},
        {"ascii", "Abbey Road", "Abbey Road"},
        {"latin1", "Bj\xF6rk \xE9t\xE9", "Bj\xC3\xB6rk \xC3\xA9t\xC3\xA9"},
        {"euro and quotes", "\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
        {"undefined bytes", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"nul inside", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"y diaeresis", "\xFF", "\xC3\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(platform::Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

// All 256 byte values in one string round-trip through UTF-8, so no byte is lost or merged with
// another.
TEST(TextTest, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(all)), all);
}

// Control U+0085 encodes to C2 85, but it is not one of the five undefined bytes kept as controls,
// so it has no Windows-1252 byte and gives '?'. A surrogate's three bytes are treated as invalid,
// giving three '?'.
TEST(TextTest, WhatWindows1252CannotHoldBecomesQuestionMark) {
    // A character outside Windows-1252 gives one '?'; each byte of an invalid sequence gives one.
    const Case cases[] = {
        {"cjk", "a?b",
         "a\xE6\x97\xA5"
         "b"},
        {"emoji", "?", "\xF0\x9F\x8E\xB5"},
        {"stray continuation", "?x", "\x80x"},
        {"truncated sequence", "x??", "x\xE2\x82"},
        {"overlong slash", "??", "\xC0\xAF"},
        {"surrogate", "???", "\xED\xA0\x80"},
        {"control above 0x7f", "?", "\xC2\x85"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

// Each "\xE9\x80x" triple becomes 2 + 3 + 1 = 6 UTF-8 bytes (é takes two, the euro sign three, 'x'
// one), so 5000 triples give 30000 bytes. Checking the length and the reverse conversion shows no
// part of the long text is dropped.
TEST(TextTest, LongTextConvertsWhole) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "\xE9\x80x";
    std::string utf8 = platform::Cp1252ToUtf8(text);
    EXPECT_EQ(utf8.size(), 5000u * 6);
    EXPECT_EQ(platform::Utf8ToCp1252(utf8), text);
}

// A conversion that meets what it cannot hold leaves errno alone: a message built from a failed
// call and a converted path reports that call's error.
TEST(TextTest, ConversionsLeaveErrnoAlone) {
    // errno is set to a distinct value before each conversion. The input then holds a character
    // the conversion cannot keep, so the check after it shows errno was not changed along the way.
    errno = ENOENT;
    EXPECT_EQ(platform::Utf8ToCp1252("\xD0\x9F\xFF"), "??");
    EXPECT_EQ(errno, ENOENT);
    errno = EACCES;
    EXPECT_EQ(platform::Cp1252ToUtf8("\x81"), "\xC2\x81");
    EXPECT_EQ(errno, EACCES);
}

}  // namespace
