/*
 * Tests packet writing and value escaping through the Outgoing and Parsed fixtures. Outgoing holds
 * a record with source, destination, command and parameter text, and appends its wire form to a
 * string. Parsed reads such a string back, so most checks write a packet and then compare the text
 * or parse it back. The tests pin the checksum widths, the length limit, which header fields and
 * raw bytes are refused, and the escape form of every byte class. A refused write returns 0 and
 * leaves the output as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PktCodec.h"
#include "PktFixtures.h"

namespace {

using namespace pkttest;

TEST(PktWrite, ChecksumForms) {
    Outgoing o;
    const char* expected[] = {"#a#@b@$WHO$~\r\n", "#a#@b@$WHO$~3d\r\n", "#a#@b@$WHO$~3d06\r\n",
                              "#a#@b@$WHO$~3d06\r\n"};
    // Width 0 writes no checksum, 1 writes two hex digits and 2 writes four; 3 is written the same
    // as 2.
    for (unsigned n = 0; n < 4; ++n) {
        std::string out;
        EXPECT_EQ(o.write(out, n, false), 1);
        EXPECT_EQ(out, expected[n]);
    }
}

TEST(PktWrite, KnownWhoPacket) {
    Outgoing o("GatewayConnection", "server", "WHO");
    o.record.OutSeqChar = 'A';
    o.params = "<DESTINATION>";
    std::string out;
    ASSERT_EQ(o.write(out, 2), 1);
    EXPECT_EQ(out, "#GatewayConnection#@server@A$WHO$<DESTINATION>~f099\r\n");
}

TEST(PktWrite, NeedsASink) {
    Outgoing o;
    o.record.EscapedParams = nullptr;
    // With no buffer for escaped parameters the writer has nowhere to build the packet and returns
    // 0.
    EXPECT_EQ(PktWrite(&o.record, 2), 0);
}

TEST(PktWrite, LengthLimit) {
    // "#a#@b@$WHO$" is 11 characters; "<T>" 3 more.
    Outgoing o;
    // 1028 - 14 = 1014 value bytes make exactly 1028 characters before the closing "~". The "~",
    // four checksum digits and "\r\n" add 7, giving 1035. Adding one more byte passes the limit.
    o.params = "<T>" + std::string(1028 - 14, 'v');
    std::string out = "keep";
    // The write appends to the string, so "keep" stays in front.
    ASSERT_EQ(o.write(out, 2), 1);
    EXPECT_EQ(out.size(), 4u + 1035u);
    o.params += "v";
    out = "keep";
    EXPECT_EQ(o.write(out, 2), 0);
    // A refused write leaves the string untouched.
    EXPECT_EQ(out, "keep");
}

TEST(PktWrite, RefusesBytesOutsideText) {
    // With escaping off values are copied as they are; a raw "~" must not hide what follows it
    // from the check (the checksum's scan stops early there, seemingly at the final "~").
    const struct {
        const char* name;
        const char* params;
    } rows[] = {
        {"tab", "<T>a\tb"},
        {"high byte", "<T>\xE9"},
        {"control after a raw tilde", "<T>a~\x01b"},
        {"high byte after a raw tilde", "<T>~\xE9"},
        {"in a later parameter", "<A>x~<B>\x7F\x80"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Outgoing o;
        o.params = row.params;
        std::string out;
        EXPECT_EQ(o.write(out, 2), 0);
        EXPECT_EQ(out, "");
    }
}

struct HeaderCase {
    const char* name;
    const char* src;
    const char* dest;
    const char* cmd;
    char outSeq;
    char inSeq;
    int ok;
};

// Header fields that would move the packet's fields on the wire are refused; every
// header that is written reads back unchanged.
TEST(PktWrite, HeaderFieldsCannotShiftTheWire) {
    const HeaderCase cases[] = {
        {"plain", "Gw", "Zone 1", "PLAY", 'a', 0, 1},
        {"dest with # and $", "Gw", "a#b$c", "PLAY", 0, 0, 1},
        {"source with @ and $", "G@w$", "server", "PLAY", 0, 0, 1},
        {"escaped-looking ~", "Gw", "a\\~b", "PLAY", 0, 0, 0},
        {"source with #", "G#w", "server", "PLAY", 0, 0, 0},
        {"empty dest", "Gw", "", "PLAY", 0, 0, 0},
        {"dest with @", "Gw", "a@b", "PLAY", 0, 0, 0},
        {"dest with ~", "Gw", "a~b", "PLAY", 0, 0, 0},
        {"command with $", "Gw", "server", "PL$Y", 0, 0, 0},
        {"source with ~", "G~", "server", "PLAY", 0, 0, 0},
        {"command with ~", "Gw", "server", "P~", 0, 0, 0},
        {"bad out-sequence char", "Gw", "server", "PLAY", '$', 0, 0},
        {"bad in-sequence char", "Gw", "server", "PLAY", 0, '<', 0},
        {"digit sequence chars", "Gw", "server", "PLAY", '7', '9', 1},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Outgoing o(c.src, c.dest, c.cmd);
        o.record.OutSeqChar = c.outSeq;
        o.record.InSeqChar = c.inSeq;
        o.params = "<T>v";
        std::string out;
        // A zero sequence character reads back as zero. '#' in the destination, '@' in the source
        // and '$' outside the command read back unchanged. A '~' anywhere, an empty destination,
        // or a field's own delimiter inside it is refused.
        ASSERT_EQ(o.write(out, 2), c.ok);
        if (!c.ok) {
            EXPECT_EQ(out, "");
            continue;
        }
        Parsed back(out);
        ASSERT_EQ(back.ok, 1);
        EXPECT_STREQ(back.record.SourceId, c.src);
        EXPECT_STREQ(back.record.DestId, c.dest);
        EXPECT_STREQ(back.record.Cmd, c.cmd);
        EXPECT_EQ(back.record.OutSeqChar, c.outSeq);
        EXPECT_EQ(back.record.InSeqChar, c.inSeq);
        ASSERT_EQ(PktParamCount(&back.record), 1);
        EXPECT_STREQ(back.param(1)->Tag, "T");
    }
}

struct EscapeCase {
    const char* name;
    std::string value;
    std::string written;
};

TEST(PktEscapeValue, EscapesEveryByteClass) {
    const EscapeCase cases[] = {
        {"plain punctuation", " \"`!&'()*+,-./:;=?[]^_{|}", " \"`!&'()*+,-./:;=?[]^_{|}"},
        {"letters and digits", "Az09", "Az09"},
        {"delimiters", "#$%<>@\\~", "\\#\\$\\%\\<\\>\\@\\\\\\~"},
        {"controls", "\t\n\r", "\\t\\n\\r"},
        {"other control", "\x01", "\\x01"},
        {"DEL", "\x7F", "\\x7F"},
        {"high byte", "\xE9", "\\xE9"},
        {"0xFF", "\xFF", "\\xFF"},
        {"mixed", "a<b%c\td", "a\\<b\\%c\\td"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        char buf[128];
        char* p = buf;
        // With escaping on, delimiters get a backslash and tab, newline and return become \t, \n
        // and \r. Other controls, DEL and bytes above 0x7F become \x and two upper-case hex
        // digits. With escaping off the bytes are copied unchanged.
        ASSERT_TRUE(PktEscapeValue(c.value.c_str(), &p, buf + sizeof buf, 1));
        EXPECT_EQ(std::string(buf, p), c.written);
        p = buf;
        ASSERT_TRUE(PktEscapeValue(c.value.c_str(), &p, buf + sizeof buf, 0));
        EXPECT_EQ(std::string(buf, p), c.value);
    }
}

TEST(PktEscapeValue, StopsAtItsRoom) {
    char buf[4];
    char* p = buf;
    // "a" takes one byte, but "\xE9" needs four and only three remain. The call fails with p left
    // just after the "a", not inside a partial escape.
    EXPECT_FALSE(PktEscapeValue("a\xE9", &p, buf + 4, 1));
    EXPECT_EQ(p, buf + 1);
    p = buf;
    // Four bytes of room hold the four-byte escape exactly.
    EXPECT_TRUE(PktEscapeValue("\xE9", &p, buf + 4, 1));
    EXPECT_EQ(p, buf + 4);
}

// Every byte but NUL survives escaping and reading back.
TEST(PktCodec, EveryByteRoundTrips) {
    std::string value;
    for (int c = 1; c < 256; ++c) value += static_cast<char>(c);
    Outgoing o;
    // Each byte escapes to at most four characters, so 4 * 255 plus room for "<V>" and the NUL is
    // enough.
    o.params.resize(4 * value.size() + 8);
    char* p = &o.params[0];
    PktCopyAdvance(&p, "<V>");
    ASSERT_TRUE(PktEscapeValue(value.c_str(), &p, o.params.data() + o.params.size(), 1));
    *p = '\0';
    std::string out;
    // The value is escaped by hand because the default write refuses raw bytes outside text, as
    // RefusesBytesOutsideText shows.
    ASSERT_EQ(o.write(out, 2), 1);
    Parsed back(out);
    ASSERT_EQ(back.ok, 1);
    EXPECT_EQ(std::string(back.param(1)->Value), value);
}

}  // namespace
