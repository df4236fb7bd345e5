/*
 * Exercises Packet's wire form: building packets through the header and parameter setters,
 * encoding them to text with or without escapes, decoding text back, and reading parameters by
 * position or by expected tag. Most tests either build a packet, encode it through the Encoded
 * helper and compare the exact text, or decode a literal line and read its fields back. The
 * tag-checked readers share an ok flag that, once false, makes later reads in the same chain
 * return empty or -1. The last test runs encode and decode on four threads at once, each with
 * packets of its own.
 */
#include "Packet.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "RcKeywords.h"

namespace {

using namespace RcKeywords;

// Encodes into a fresh string, passing true as Encode's third argument; a failed encode counts as
// a non-fatal test failure, and whatever the string then holds is returned for comparison.
std::string Encoded(Packet& p, bool escape = true) {
    std::string out;
    EXPECT_TRUE(p.Encode(out, escape, true));
    return out;
}

// The out sequence character 'A' is written right after the destination's closing '@', and a
// parameter with an empty value encodes as its tag alone, as the expected text shows.
TEST(Packet, KnownWhoRequest) {
    Packet p(kw_WHO, "GatewayConnection", ServerDestId);
    p.SetOutSeqChar('A');
    ASSERT_TRUE(p.AddParam(kw_DESTINATION, ""));
    EXPECT_EQ(Encoded(p), "#GatewayConnection#@server@A$WHO$<DESTINATION>~f099\r\n");
}

// A new packet uses two checksum bytes, written as four hex digits; one byte gives two digits and
// zero leaves only the '~'. SetNumChk refuses 3 and keeps the count it had, and after Reset the
// count still reads 0.
TEST(Packet, ChecksumCount) {
    Packet p("WHO", "a", "b");
    EXPECT_EQ(p.GetNumChk(), 2u);
    EXPECT_EQ(Encoded(p), "#a#@b@$WHO$~3d06\r\n");
    EXPECT_TRUE(p.SetNumChk(1));
    EXPECT_EQ(Encoded(p), "#a#@b@$WHO$~3d\r\n");
    EXPECT_TRUE(p.SetNumChk(0));
    EXPECT_EQ(Encoded(p), "#a#@b@$WHO$~\r\n");
    EXPECT_FALSE(p.SetNumChk(3));
    EXPECT_EQ(p.GetNumChk(), 0u);
    p.Reset();
    EXPECT_EQ(p.GetNumChk(), 0u);
}

// Every checksum form survives a round trip, and decoding learns the form.
TEST(Packet, RoundTripsEveryChecksumForm) {
    // For each checksum count from 0 to 2, the receiving packet is first set to 2 - n, which
    // differs from n except at n = 1, so the GetNumChk check shows that Decode takes the count
    // from the text.
    for (uint32_t n = 0; n <= 2; ++n) {
        SCOPED_TRACE(n);
        Packet p("ACK", "GatewayConnection", "Zone <1>");
        p.SetInSeqChar('z');
        ASSERT_TRUE(p.AddParam(kw_OK, ""));
        // The value mixes bytes the encoder must escape ('<', '%', a tab, a high byte) with ones
        // it passes unchanged, plus a raw '~'; all of it must come back byte for byte.
        ASSERT_TRUE(p.AddParam(kw_NAME, "Abbey Road: 100% <remaster> \xE9\t~"));
        ASSERT_TRUE(p.AddParam(kw_COUNT, -7));
        p.SetNumChk(n);
        std::string text = Encoded(p);
        Packet q;
        q.SetNumChk(2 - n);
        ASSERT_TRUE(q.Decode(text.c_str(), text.size()));
        EXPECT_EQ(q.GetNumChk(), n);
        EXPECT_EQ(q.GetCmd(), "ACK");
        EXPECT_EQ(q.GetDestId(), "Zone <1>");
        EXPECT_EQ(q.GetInSeqChar(), 'z');
        // Only the in sequence character was set, so the decoded out character reads 0.
        EXPECT_EQ(q.GetOutSeqChar(), 0);
        EXPECT_EQ(q.NumParams(), 3);
        // Positions count from 1: NAME, added second, is read at position 2, and COUNT at 3.
        EXPECT_EQ(q.GetParamValue(2), "Abbey Road: 100% <remaster> \xE9\t~");
        EXPECT_EQ(q.GetParamIntIfTag(kw_COUNT, 3, nullptr), -7);
        // Re-encoding the decoded packet must reproduce the original text exactly, checksum form
        // included.
        EXPECT_EQ(Encoded(q), text);
    }
}

// In decoded text an unescaped '%' splits a value: every reader sees only the part before it, and
// the rest is kept in Part2 of that parameter's node.
TEST(Packet, SplitValueReadsAsFirstPart) {
    const std::string text = "#server#@GatewayConnection@$ACK$A<OK><NAME>a%b~\r\n";
    Packet p;
    ASSERT_TRUE(p.Decode(text.c_str(), text.size()));
    EXPECT_EQ(p.GetParamValue(2), "a");
    EXPECT_EQ(p.GetParamValueIfTag(kw_NAME, 2, nullptr), "a");
    std::string value;
    p.GetParam(2, nullptr, &value);
    EXPECT_EQ(value, "a");
    // Record() exposes the raw parameter list; its second node is NAME, which holds the split-off
    // part.
    ASSERT_NE(p.Record()->Params->Next->Part2, nullptr);
    EXPECT_STREQ(p.Record()->Params->Next->Part2, "b");
    // Re-encoded, only the first part goes out.
    p.SetNumChk(0);
    EXPECT_EQ(Encoded(p), "#server#@GatewayConnection@$ACK$A<OK><NAME>a~\r\n");
}

// An unescaped '@' inside a value makes Decode fail, and the parameter added before the call is
// gone as well, so a failed decode leaves an empty list rather than stale or partial parameters.
TEST(Packet, DecodeFailureLeavesNoParameters) {
    const std::string text = "#a#@b@$ACK$A<OK><X>a@b~\r\n";
    Packet p;
    p.AddParam("OLD", "x");
    EXPECT_FALSE(p.Decode(text.c_str(), text.size()));
    EXPECT_EQ(p.NumParams(), 0);
}

// With escapes off, the backslash stays a literal byte instead of escaping the '<' that follows
// it.
TEST(Packet, DecodeWithEscapesOff) {
    const std::string text = "#a#@b@$X$<M>a\\<b~\r\n";
    Packet p;
    ASSERT_TRUE(p.Decode(text.c_str(), text.size(), false));
    EXPECT_EQ(p.GetParamValue(1), "a\\<b");
}

// The length given to Decode disagrees with the text: 5 is far too short and size + 40 runs past
// the end. Both calls are expected to succeed and to keep the preset count of 1, even though the
// text carries two checksum bytes.
TEST(Packet, DecodeWithInconsistentLengthStillSucceeds) {
    const std::string text = "#a#@b@$WHO$~3d06\r\n";
    Packet p;
    p.SetNumChk(1);
    EXPECT_TRUE(p.Decode(text.c_str(), 5));
    EXPECT_EQ(p.GetNumChk(), 1u);
    EXPECT_TRUE(p.Decode(text.c_str(), text.size() + 40));  // never read past the text
    EXPECT_EQ(p.GetNumChk(), 1u);
}

// The setters cut input that is too long: ids to 26 characters and the command to 10. The first 28
// encoded characters are therefore '#', the 26-character source and '#'.
TEST(Packet, HeaderSettersCut) {
    Packet p;
    p.SetSourceId(std::string(30, 's'));
    p.SetDestId(std::string(30, 'd'));
    p.SetCmd(std::string(12, 'C'));
    EXPECT_EQ(p.GetSourceId(), std::string(26, 's'));
    EXPECT_EQ(p.GetDestId(), std::string(26, 'd'));
    EXPECT_EQ(p.GetCmd(), std::string(10, 'C'));
    EXPECT_EQ(Encoded(p, true).substr(0, 28), "#" + std::string(26, 's') + "#");
}

// A tag may hold at most 12 characters and a value at most 1014; one more is refused. Only 2 of
// the 4 string additions land, so the integer parameters sit at positions 3 and 4.
TEST(Packet, AddParamLimits) {
    Packet p("X", "a", "b");
    EXPECT_TRUE(p.AddParam(std::string(12, 't'), "v"));
    EXPECT_FALSE(p.AddParam(std::string(13, 't'), "v"));
    EXPECT_TRUE(p.AddParam("T", std::string(1014, 'v')));
    EXPECT_FALSE(p.AddParam("T", std::string(1015, 'v')));
    EXPECT_EQ(p.NumParams(), 2);
    EXPECT_TRUE(p.AddParam("COUNT", 42));
    EXPECT_TRUE(p.AddParam("COUNT", -1));
    EXPECT_EQ(p.GetParamValue(3), "42");
    EXPECT_EQ(p.GetParamValue(4), "-1");
}

// With escapes on, '<' and '%' get a backslash, a tab becomes backslash-t, and the high byte 0xE9
// becomes the four characters backslash-x-E-9; space, '!' and '&' pass unchanged.
TEST(Packet, EscapesValuesOnEncode) {
    Packet p("X", "a", "b");
    p.SetNumChk(0);
    p.AddParam("V", "<%\t\xE9 !&");
    EXPECT_EQ(Encoded(p), "#a#@b@$X$<V>\\<\\%\\t\\xE9 !&~\r\n");
}

// With escapes off, values are copied as they are, so a tab cannot be sent. Encode fails and
// leaves the output alone when its third argument is false, and empties it when that argument is
// true.
TEST(Packet, EscapingOffCopiesValues) {
    Packet p("X", "a", "b");
    p.SetNumChk(0);
    p.AddParam("V", "a+b");
    EXPECT_EQ(Encoded(p, false), "#a#@b@$X$<V>a+b~\r\n");
    p.AddParam("W", "a\tb");
    std::string out = "old";
    EXPECT_FALSE(p.Encode(out, false, false));
    EXPECT_EQ(out, "old");
    EXPECT_FALSE(p.Encode(out, false, true));
    EXPECT_EQ(out, "");
    // A raw "~" in a value does not let a later control or high byte through.
    for (const char* value : {"a~\x01", "~\xE9"}) {
        Packet q("X", "a", "b");
        q.AddParam("V", value);
        out = "old";
        // A '~' ahead of the control or high byte must not end the check early; the encode still
        // fails.
        EXPECT_FALSE(q.Encode(out, false, false)) << value;
        EXPECT_EQ(out, "old");
    }
}

// Called without the third argument, Encode appends to the text the string already holds.
TEST(Packet, EncodeAppendsUnlessCleared) {
    Packet p("WHO", "a", "b");
    std::string out = "x";
    ASSERT_TRUE(p.Encode(out, false));
    EXPECT_EQ(out, "x#a#@b@$WHO$~3d06\r\n");
}

// Tags and destinations come from outside; none may change the packet's shape.
TEST(Packet, EncodeRefusesFieldsThatShiftTheWire) {
    struct {
        const char* name;
        const char* dest;
        const char* tag;
    } cases[] = {
        {"tag with >", "server", "A>B"}, {"tag with ~", "server", "A~"}, {"dest with @", "a@b", "T"},
        {"empty dest", "", "T"},         {"dest with ~", "a~", "T"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case puts a framing character into the tag or destination, or leaves the
        // destination empty; Encode must fail and leave the output untouched.
        Packet p("X", "GatewayConnection", c.dest);
        ASSERT_TRUE(p.AddParam(c.tag, "v"));
        std::string out = "old";
        EXPECT_FALSE(p.Encode(out, false));
        EXPECT_EQ(out, "old");
    }
}

TEST(Packet, EncodeRefusesOverlongPackets) {
    Packet p("X", "a", "b");
    // Each byte of 0xE9 escapes to four: the escaped text runs out of room.
    ASSERT_TRUE(p.AddParam("T", std::string(1014, '\xE9')));
    std::string out = "old";
    // This failure happens for length, and unlike the refusals above it leaves the output empty.
    EXPECT_FALSE(p.Encode(out, true));
    EXPECT_EQ(out, "");
}

TEST(Packet, LongestPacket) {
    // "#a#@b@$X$" is 9 characters and "<T>" and 1014 bytes 1017: with "<>" the body is 1028.
    Packet p("X", "a", "b");
    ASSERT_TRUE(p.AddParam("T", std::string(1014, 'v')));
    ASSERT_TRUE(p.AddParam("", ""));
    std::string out;
    ASSERT_TRUE(p.Encode(out, true));
    // The 1028-character body plus '~', four checksum digits and "\r\n" gives 1035.
    EXPECT_EQ(out.size(), 1035u);
    p.Reset();
    p.SetHeader("X", "a", "b");
    ASSERT_TRUE(p.AddParam("T", std::string(1014, 'v')));
    // A one-byte value under the empty tag makes the body 1029, one more than Encode accepts.
    ASSERT_TRUE(p.AddParam("", "v"));
    EXPECT_FALSE(p.Encode(out, true));
}

// Position 0 reads the same parameter as position 1, and a null pointer skips that output. A
// position past the end returns false and clears both outputs, and the single-field getters return
// empty strings.
TEST(Packet, GetParamPositions) {
    Packet p("X", "a", "b");
    p.AddParam("A", "1");
    p.AddParam("B", "2");
    std::string tag = "t", value = "v";
    EXPECT_TRUE(p.GetParam(0, &tag, &value));
    EXPECT_EQ(tag, "A");
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(p.GetParam(2, &tag, nullptr));
    EXPECT_EQ(tag, "B");
    EXPECT_FALSE(p.GetParam(3, &tag, &value));
    EXPECT_EQ(tag, "");
    EXPECT_EQ(value, "");
    EXPECT_EQ(p.GetParamTag(3), "");
    EXPECT_EQ(p.GetParamValue(3), "");
}

// The ok flag chains tag-checked reads: a mismatch sets it false, and while it is false even a
// matching read (ITEM at 3) returns empty or -1. A position past the end also counts as a
// mismatch, and a null pointer skips the chain. "12abc" reads as 12 from its leading digits, and
// "Any" gives index 7 in the track item names.
TEST(Packet, TagChainStopsAtFirstMismatch) {
    Packet p("ACK", "a", "b");
    p.AddParam(kw_OK, "");
    p.AddParam(kw_COUNT, "12abc");
    p.AddParam(kw_ITEM, "Any");
    bool ok = true;
    EXPECT_EQ(p.GetParamValueIfTag(kw_OK, 1, &ok), "");
    EXPECT_EQ(p.GetParamIntIfTag(kw_COUNT, 2, &ok), 12);
    EXPECT_EQ(p.GetParamEnumIfTag(kw_ITEM, 3, RcEnumNames::TrackDBItems, &ok), 7);
    EXPECT_TRUE(ok);
    EXPECT_EQ(p.GetParamValueIfTag(kw_ITEM, 2, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(p.GetParamValueIfTag(kw_ITEM, 3, &ok), "");
    EXPECT_EQ(p.GetParamEnumIfTag(kw_ITEM, 3, RcEnumNames::TrackDBItems, &ok), -1);
    EXPECT_FALSE(ok);
    bool fresh = true;
    EXPECT_EQ(p.GetParamValueIfTag(kw_ITEM, 4, &fresh), "");
    EXPECT_FALSE(fresh);
    EXPECT_EQ(p.GetParamValueIfTag(kw_COUNT, 2, nullptr), "12abc");
}

// A null ok pointer is accepted: a matching tag gives the name's index and a different tag gives
// -1.
TEST(Packet, EnumIfTagTakesNullOkLikeItsSiblings) {
    Packet p("UPDATE", "a", "b");
    p.AddParam(kw_ITEM, "CoverArt");
    EXPECT_EQ(p.GetParamEnumIfTag(kw_ITEM, 1, RcEnumNames::TrackDBItems, nullptr), 4);
    EXPECT_EQ(p.GetParamEnumIfTag(kw_TRACK, 1, RcEnumNames::TrackDBItems, nullptr), -1);
}

// Integer reads skip leading spaces, accept a '+' sign, give 0 for text or an empty value, and
// clamp a number that overflows to 2147483647, the largest int.
TEST(Packet, IntegerValues) {
    Packet p("ACK", "a", "b");
    for (const char* v : {"  -42", "+7", "x", "", "99999999999"}) p.AddParam("N", v);
    EXPECT_EQ(p.GetParamIntIfTag("N", 1, nullptr), -42);
    EXPECT_EQ(p.GetParamIntIfTag("N", 2, nullptr), 7);
    EXPECT_EQ(p.GetParamIntIfTag("N", 3, nullptr), 0);
    EXPECT_EQ(p.GetParamIntIfTag("N", 4, nullptr), 0);
    EXPECT_EQ(p.GetParamIntIfTag("N", 5, nullptr), 2147483647);
}

// The two-tag read expects MEDIA at position 2 and ID right after it; the test expects a value on
// MEDIA to break the match and set ok false.
TEST(Packet, TwoTagChain) {
    const std::string good = "#a#@b@$ACK$A<OK><MEDIA><ID>7~\r\n";
    const std::string bad = "#a#@b@$ACK$A<OK><MEDIA>x<ID>7~\r\n";
    Packet p;
    ASSERT_TRUE(p.Decode(good.c_str(), good.size()));
    bool ok = true;
    EXPECT_EQ(p.GetParamValueIfTags(kw_MEDIA, kw_ID, 2, &ok), "7");
    EXPECT_TRUE(ok);
    ASSERT_TRUE(p.Decode(bad.c_str(), bad.size()));
    EXPECT_EQ(p.GetParamValueIfTags(kw_MEDIA, kw_ID, 2, &ok), "");
    EXPECT_FALSE(ok);
}

// Four threads each encode and decode 500 packets of their own. Each thread writes only its own
// slot in failures, so the counting needs no lock.
TEST(PacketConcurrency, ThreadsEncodeAndDecodeAtOnce) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                Packet p("SEARCH", "Gw" + std::to_string(t), ServerDestId);
                p.SetOutSeqChar(static_cast<char>('a' + t));
                p.AddParam(kw_COUNT, i);
                std::string text;
                Packet q;
                if (!p.Encode(text, true) || !q.Decode(text.c_str(), text.size()) ||
                    q.GetSourceId() != "Gw" + std::to_string(t) ||
                    q.GetParamIntIfTag(kw_COUNT, 1, nullptr) != i)
                    ++failures[t];
            }
        });
    for (auto& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
