#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PktCodec.h"
#include "PktFixtures.h"

namespace {

using namespace pkttest;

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

TEST(PktTagEquals, NullsAndTexts) {
    EXPECT_EQ(PktTagEquals(nullptr, nullptr), 1);
    EXPECT_EQ(PktTagEquals(nullptr, "OK"), 0);
    EXPECT_EQ(PktTagEquals("OK", "OK"), 1);
    EXPECT_EQ(PktTagEquals("OK", "Ok"), 0);
}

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

}  // namespace
