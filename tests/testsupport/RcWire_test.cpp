/*
 * Checks the RC wire format. It covers what rcParse accepts in header fields, checksum digits,
 * sequence characters, value escapes and line endings, and what rcEncode writes for each
 * checksum-digit count and where it stops. It also checks rcEscape and how RcFramer cuts a byte
 * stream into packet lines. Parse rows hold text without the CR LF, which the test loop appends,
 * and say only whether parsing succeeds.
 */
#include "RcWire.h"

#include <gtest/gtest.h>

#include "RcFramer.h"

namespace {

using namespace orvosim;

struct ParseRow {
    const char* name;
    std::string text;  // CR LF appended
    bool ok;
};

// The rows mark the receiver's limits: a source of 25 characters passes and 26 fails, and a value
// of 1013 passes and 1014 fails. Checksums may be absent, two digits or four, in either case. An
// empty destination fails, while an empty source or command passes.
TEST(RcWire, ParsesByTheReceiverRules) {
    const ParseRow rows[] = {
        {"no checksum", "#a#@b@$WHO$~", true},
        {"sum byte", "#a#@b@$WHO$~3d", true},
        {"both bytes", "#a#@b@$WHO$~3d06", true},
        {"upper-case digits", "#a#@b@$WHO$~3D06", true},
        {"wrong sum", "#a#@b@$WHO$~3e", false},
        {"wrong rotation", "#a#@b@$WHO$~3d07", false},
        {"lone digit", "#a#@b@$WHO$~3", false},
        {"empty destination", "#a#@@b@$WHO$~", false},
        {"empty source", "##@b@$WHO$~", true},
        {"empty command", "#a#@b@$$~", true},
        {"25-character source", "#" + std::string(25, 's') + "#@b@$WHO$~", true},
        {"26-character source", "#" + std::string(26, 's') + "#@b@$WHO$~", false},
        {"two sequence characters", "#a#@b@$ACK$AB<OK>~", false},
        {"raw # in value", "#a#@b@$X$<M>a#b~", false},
        {"raw @ in value", "#a#@b@$X$<M>a@b~", false},
        {"second split", "#a#@b@$X$<M>a%b%c~", false},
        {"byte above 0x7F", "#a#@b@$X$<M>a\xE9~", false},
        {"1013-character value", "#a#@b@$X$<M>" + std::string(1013, 'v') + "~", true},
        {"1014-character value", "#a#@b@$X$<M>" + std::string(1014, 'v') + "~", false},
        {"12-character tag", "#a#@b@$X$<" + std::string(12, 't') + ">~", false},
    };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.name);
        SimPacket p;
        EXPECT_EQ(rcParse(row.text + "\r\n", &p), row.ok);
    }
}

// Only a final CR LF ends a line. A bare LF, LF followed by CR, or any byte after CR LF makes
// parsing fail.
TEST(RcWire, LineMustEndInCrLfAlone) {
    SimPacket p;
    EXPECT_FALSE(rcParse("#a#@b@$WHO$~\n", &p));
    EXPECT_FALSE(rcParse("#a#@b@$WHO$~\n\r", &p));
    EXPECT_FALSE(rcParse("#a#@b@$WHO$~\r\nx", &p));
}

struct ValueRow {
    const char* name;
    const char* params;
    std::vector<std::pair<std::string, std::string>> want;
};

// The rows cover escape forms: \< yields <, \x41 yields A, and a bad hex escape keeps x and its
// digits. Text after % is dropped, and a raw < starts the next tag.
TEST(RcWire, UnescapesValues) {
    const ValueRow rows[] = {
        {"two params", "<OK><X>v", {{"OK", ""}, {"X", "v"}}},
        {"escaped <", "<M>a\\<b", {{"M", "a<b"}}},
        {"hex escape", "<M>x\\x41y", {{"M", "xAy"}}},
        {"bad hex escape", "<M>\\x4g", {{"M", "x4g"}}},
        {"backslash zero", "<M>\\0n", {{"M", "\n"}}},
        {"split keeps first part", "<M>a%b", {{"M", "a"}}},
        {"raw < starts next param", "<M>a<N>b", {{"M", "a"}, {"N", "b"}}},
    };
    for (const ValueRow& row : rows) {
        SCOPED_TRACE(row.name);
        SimPacket p;
        ASSERT_TRUE(rcParse(std::string("#a#@b@$X$") + row.params + "~\r\n", &p));
        ASSERT_EQ(p.params.size(), row.want.size());
        for (size_t i = 0; i < row.want.size(); ++i) {
            EXPECT_EQ(p.params[i].tag, row.want[i].first);
            EXPECT_EQ(p.params[i].value, row.want[i].second);
        }
    }
}

// The character after the header's closing @ is outSeq, and the one after the command's closing $
// is inSeq.
TEST(RcWire, TakesSequenceCharacters) {
    SimPacket p;
    ASSERT_TRUE(rcParse("#a#@b@Q$ACK$A<OK>~\r\n", &p));
    EXPECT_EQ(p.outSeq, 'Q');
    EXPECT_EQ(p.inSeq, 'A');
    EXPECT_EQ(p.cmd, "ACK");
}

// The digit-count argument sets how many hex pairs follow ~: 2 writes four digits, 1 writes two,
// and 0 writes none.
TEST(RcWire, WritesTheDocumentedWhoRequest) {
    SimPacket p;
    p.source = "GatewayConnection";
    p.dest = "server";
    p.outSeq = 'A';
    p.cmd = "WHO";
    p.add("DESTINATION");
    std::string text;
    ASSERT_TRUE(rcEncode(p, 2, &text));
    EXPECT_EQ(text, "#GatewayConnection#@server@A$WHO$<DESTINATION>~f099\r\n");
    ASSERT_TRUE(rcEncode(p, 1, &text));
    EXPECT_EQ(text, "#GatewayConnection#@server@A$WHO$<DESTINATION>~f0\r\n");
    ASSERT_TRUE(rcEncode(p, 0, &text));
    EXPECT_EQ(text, "#GatewayConnection#@server@A$WHO$<DESTINATION>~\r\n");
}

// rcChecksum reads the text without digits or CR LF. The expected 3d and 06 are the digits the
// parse rows accept for this packet.
TEST(RcWire, ChecksumsOfTheShortPacket) {
    unsigned sum, rotation;
    rcChecksum("#a#@b@$WHO$~", &sum, &rotation);
    EXPECT_EQ(sum, 0x3du);
    EXPECT_EQ(rotation, 0x06u);
}

// Every byte from 1 to 255 must survive encoding and parsing. Framing characters and backslash
// take a backslash, tab, LF and CR take named escapes, and high bytes take upper-case \xHH.
TEST(RcWire, EscapesEveryByteAndReadsItBack) {
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    EXPECT_EQ(rcEscape("\xE9"), "\\xE9");
    EXPECT_EQ(rcEscape("#$%<>@\\~"), "\\#\\$\\%\\<\\>\\@\\\\\\~");
    EXPECT_EQ(rcEscape("a\tb\n\r"), "a\\tb\\n\\r");
    SimPacket p;
    p.source = "server";
    p.dest = "c";
    p.cmd = "ACK";
    p.add("M", all);
    std::string text;
    ASSERT_TRUE(rcEncode(p, 2, &text));
    SimPacket back;
    ASSERT_TRUE(rcParse(text, &back));
    EXPECT_EQ(back.params.at(0).value, all);
}

// The value is sized so that the header, both tags and the value add up to exactly
// kRcWriteTextLimit. One more value byte makes rcEncode fail and leave text as it was.
TEST(RcWire, RefusesTextPastTheWriterLimit) {
    SimPacket p;
    p.source = "a";
    p.dest = "b";
    p.cmd = "X";  // "#a#@b@$X$" is 9 characters, "<M>" and "<N>" 3 each
    std::string text;
    p.add("M", std::string(kRcWriteTextLimit - 15, 'v')).add("N");
    ASSERT_TRUE(rcEncode(p, 2, &text));
    EXPECT_EQ(text.size(), kRcMaxPacket);
    p.params[1].value.push_back('v');
    text = "unchanged";
    EXPECT_FALSE(rcEncode(p, 2, &text));
    EXPECT_EQ(text, "unchanged");
}

// Each of these destinations makes rcEncode fail: empty, containing @, 27 characters long, or
// holding a byte above 0x7F.
TEST(RcWire, RefusesBadHeaderFields) {
    SimPacket p;
    p.source = "a";
    p.dest = "b";
    p.cmd = "X";
    std::string text;
    for (std::string bad : {std::string(""), std::string("b@c"), std::string(27, 'd'), std::string("\xE9")}) {
        p.dest = bad;
        EXPECT_FALSE(rcEncode(p, 2, &text)) << bad;
    }
}

// Feeding the stream whole or one byte at a time must give the same lines, so the framer carries
// partial packets between feed calls. The leading junk is skipped without counting as a drop.
TEST(RcFramer, CutsPacketsFedWholeOrByteByByte) {
    const std::string stream = "junk#a#@b@$WHO$~\r\n#a#@b@$X$<M>v~\r#c#@d@$Y$~\r\n";
    for (size_t step : {stream.size(), size_t{1}}) {
        SCOPED_TRACE(step);
        RcFramer framer(kRcReceivePacketLimit);
        std::vector<std::string> lines;
        for (size_t i = 0; i < stream.size(); i += step)
            framer.feed(stream.data() + i, std::min(step, stream.size() - i), &lines);
        // The packet whose CR lacks its LF is dropped, with the "#" that followed the CR; the next
        // "#" starts a packet.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "#a#@b@$WHO$~\r\n");
        EXPECT_EQ(lines[1], "#@d@$Y$~\r\n");
        EXPECT_EQ(framer.dropped(), 1u);
    }
}

// The packet that fits is one # plus 1026 bytes plus CR LF, 1029 bytes, which equals
// kRcReceivePacketLimit. The packet one byte longer is dropped, and the framer still takes the
// next one.
TEST(RcFramer, DropsOverlongPackets) {
    RcFramer framer(kRcReceivePacketLimit);
    std::vector<std::string> lines;
    std::string fits = "#" + std::string(1026, 'x') + "\r\n";  // 1027 bytes before CR
    std::string overlong = "#" + std::string(1027, 'x') + "\r\n";
    framer.feed(overlong.data(), overlong.size(), &lines);
    framer.feed(fits.data(), fits.size(), &lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), kRcReceivePacketLimit);
}

}  // namespace
