/*
 * Checks the player-message encoding at the byte level: a 4-byte header, big-endian 32-bit fields,
 * and strings as a 4-byte count followed by that many bytes. The reader refuses a string over 1024
 * bytes after consuming only its count, keeps a string's text up to a zero byte while consuming
 * the full count, and fails on short input. Genres are read as two strings at revision 2 and as a
 * table index at revision 1.
 */
#include "PmWire.h"

#include <gtest/gtest.h>

namespace {

using namespace orvosim;

// Strips the 4-byte header from a one-field message, leaving a bare big-endian count to prepend to
// raw text.
std::string count(uint32_t n) {
    return PmWriter(0, 0, 0).u32(n).bytes().substr(4);
}

TEST(PmWire, WritesBigEndianFieldsAfterTheHeader) {
    PmWriter w(7, 2, pm::kIdReply);
    w.u32(0x01020304).str("ab");
    // 14 bytes: the header, the number's four bytes, then the string's count of 2 and its two
    // characters.
    EXPECT_EQ(w.bytes(), std::string("\x07\x02\x00\x21\x01\x02\x03\x04\x00\x00\x00\x02"
                                     "ab",
                                     14));
}

TEST(PmWire, ReadsStringsUpToTheLimit) {
    std::string text;
    StringSource ok(count(1024) + std::string(1024, 'x'));
    PmReader r1(ok);
    EXPECT_TRUE(r1.str(&text));
    EXPECT_EQ(text.size(), 1024u);

    StringSource big(count(1025) + std::string(1025, 'x'));
    PmReader r2(big);
    EXPECT_FALSE(r2.str(&text));
    EXPECT_EQ(r2.why(), "string too big");
    EXPECT_EQ(big.remaining(), 1025u);  // only the count was consumed
}

TEST(PmWire, KeepsTextBeforeAZeroByteAndConsumesAll) {
    StringSource src(count(5) + std::string("ab\0cd", 5) + "Z");
    PmReader r(src);
    std::string text;
    ASSERT_TRUE(r.str(&text));
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(src.remaining(), 1u);
}

TEST(PmWire, ShortInputFails) {
    StringSource src(std::string("\x00\x00", 2));
    PmReader r(src);
    uint32_t v;
    EXPECT_FALSE(r.u32(&v));
}

TEST(PmWire, ReadsTheGenreFieldByRevision) {
    std::string genre, sub;
    StringSource two(PmWriter(0, 0, 0).str("Sub").str("Rock").bytes().substr(4));
    PmReader r2(two);
    ASSERT_TRUE(r2.genre(2, &genre, &sub));
    EXPECT_EQ(genre, "Rock");
    EXPECT_EQ(sub, "Sub");

    // Index 9 is a valid table row. Index 40, read next, lies outside the table and falls back to
    // row 0.
    StringSource one(count(9) + count(40));
    PmReader r1(one);
    ASSERT_TRUE(r1.genre(1, &genre, &sub));
    EXPECT_EQ(genre, "World");
    EXPECT_EQ(sub, "General Reggae");
    ASSERT_TRUE(r1.genre(1, &genre, &sub));  // out of range: row 0
    EXPECT_EQ(genre, "Unclassifiable");
}

TEST(PmWire, GenreIndexMatchesExactNames) {
    EXPECT_EQ(pmGenreIndex("World"), 9u);
    EXPECT_EQ(pmGenreIndex("Unclassifiable"), 0u);
    // Matching is case-sensitive; an unknown name gives 0, the same as Unclassifiable.
    EXPECT_EQ(pmGenreIndex("world"), 0u);
}

}  // namespace
