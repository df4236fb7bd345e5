/*
 * Checks the codec's shared pieces: the packet checksum, tag comparison, the character-class table
 * and the hex and decimal digit readers. A sentinel value of 7 shows which outputs a failed call
 * leaves untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PktCodec.h"
#include "PktFixtures.h"

namespace {

using namespace pkttest;

// Over a range that ends on the closing ~, this packet sums to 0x3d with rotation 0x06, the same
// bytes the reader tests append. A null end, a control byte inside the range, or a range that
// stops before the ~ each return 0.
TEST(PktChecksum, KnownBytes) {
    const std::string text = "#a#@b@$WHO$~";
    unsigned sum = 0, rotation = 0;
    EXPECT_EQ(PktChecksum(text.data(), text.data() + text.size(), &sum, &rotation), 1);
    EXPECT_EQ(sum, 0x3du);
    EXPECT_EQ(rotation, 0x06u);
    EXPECT_EQ(PktChecksum(text.data(), nullptr, &sum, &rotation), 0);
    const std::string stopped = "#a#\x01@b@$WHO$~";
    EXPECT_EQ(PktChecksum(stopped.data(), stopped.data() + stopped.size(), &sum, &rotation), 0);
    EXPECT_EQ(PktChecksum(text.data(), text.data() + text.size() - 1, &sum, &rotation), 0);
}

// Two nulls are equal, null and text are not, and the comparison is case-sensitive.
TEST(PktTagEquals, NullsAndTexts) {
    EXPECT_EQ(PktTagEquals(nullptr, nullptr), 1);
    EXPECT_EQ(PktTagEquals(nullptr, "OK"), 0);
    EXPECT_EQ(PktTagEquals("OK", "OK"), 1);
    EXPECT_EQ(PktTagEquals("OK", "Ok"), 0);
}

// Over ASCII, the letter, digit and hex classes match their usual sets, sequence characters are
// exactly letters and digits, and 87 codes are plain. The framing and escape characters, DEL and
// control bytes carry no class, and neither does 0xC1.
TEST(PktCharClass, Members) {
    int plain = 0;
    for (int c = 0; c < 128; ++c) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool digit = c >= '0' && c <= '9';
        bool hex = digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        EXPECT_EQ(PktHasClass(c, kPktLetter), letter) << c;
        EXPECT_EQ(PktHasClass(c, kPktDigit), digit) << c;
        EXPECT_EQ(PktHasClass(c, kPktHexDigit), hex) << c;
        EXPECT_EQ(PktIsSeqChar(c), letter || digit) << c;
        plain += PktHasClass(c, kPktPlain);
    }
    EXPECT_EQ(plain, 87);
    for (unsigned char c : std::string("#$%<>@\\~\x7F\x1F")) EXPECT_EQ(PktCharClass[c], 0) << int(c);
    EXPECT_FALSE(PktHasClass(0xC1, kPktLetter | kPktDigit | kPktHexDigit | kPktPlain));
}

// A hex byte needs two digits of either case and ignores what follows. Decimals stop at the first
// non-digit, read an empty run as 0 and refuse anything past 4294967295.
TEST(PktDigits, HexBytesAndBoundedDecimals) {
    const struct {
        const char* text;
        bool ok;
        unsigned value;
    } hex[] = {{"1F", true, 0x1F}, {"a0x", true, 0xA0}, {"fF", true, 0xFF}, {"1", false, 0},
               {"1 ", false, 0},   {"g1", false, 0},    {"\xE9", false, 0}, {"", false, 0}};
    for (const auto& row : hex) {
        SCOPED_TRACE(row.text);
        unsigned value = 7;
        EXPECT_EQ(PktReadHexByte(row.text, &value), row.ok);
        EXPECT_EQ(value, row.ok ? row.value : 7u);
    }
    const struct {
        const char* text;
        bool ok;
        unsigned value;
        size_t used;  // digits consumed on success
    } decimals[] = {{"", true, 0, 0},
                    {"12:3", true, 12, 2},
                    {"0042", true, 42, 4},
                    {"4294967295", true, 4294967295u, 10},
                    {"4294967296", false, 0, 0},
                    {"99999999999999999999", false, 0, 0}};
    for (const auto& row : decimals) {
        SCOPED_TRACE(row.text);
        const char* cursor = row.text;
        unsigned value = 7;
        EXPECT_EQ(PktReadDecimal(&cursor, &value), row.ok);
        EXPECT_EQ(value, row.ok ? row.value : 7u);
        if (row.ok) {
            EXPECT_EQ(static_cast<size_t>(cursor - row.text), row.used);
        }
    }
}

}  // namespace
