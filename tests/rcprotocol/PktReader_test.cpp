/*
 * Tests the packet reader: PktParse on whole lines, the field and value scanners, and line reading
 * from the thread's receive cursor. Parsed decodes a text into a record and later frees its
 * parameter chain, so each case inspects only the result, the header fields and the parameters.
 * The tables fix which framing, checksums, characters and lengths are accepted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PktCodec.h"
#include "PktFixtures.h"

namespace {

using namespace pkttest;

struct ParseCase {
    const char* name;
    std::string text;
    int ok;
};

// A packet is #source#@dest@, an optional sequence character, $command$, another optional one, the
// parameters, ~, an optional checksum and CR LF. The checksum is two hex digits (sum) or four
// (sum, then rotation), of either case, and it must match. An empty source or command passes, but
// an empty destination does not.
TEST(PktParse, AcceptsAndRefusesWholePackets) {
    const std::string who = "#a#@b@$WHO$~";
    const ParseCase cases[] = {
        {"plain", Line(who), 1},
        {"sum byte", Line(who + "3d"), 1},
        {"both bytes", Line(who + "3d06"), 1},
        {"upper-case digits", Line(who + "3D06"), 1},
        {"wrong sum", Line(who + "3e"), 0},
        {"wrong rotation", Line(who + "3d07"), 0},
        {"lone digit", Line(who + "3"), 0},
        {"three digits", Line(who + "3d0"), 0},
        {"five digits", Line(who + "3d06a"), 0},
        {"empty dest", Line("#a#@@b@$WHO$~"), 0},
        {"empty source", Line("##@b@$WHO$~"), 1},
        {"empty command", Line("#a#@b@$$~"), 1},
        {"no opening #", Line("a#@b@$WHO$~"), 0},
        {"no @", Line("#a#b@$WHO$~"), 0},
        {"two in-sequence chars", Line("#a#@b@$ACK$AB<OK>~"), 0},
        {"bad out-sequence char", Line("#a#@b@!$ACK$<OK>~"), 0},
        {"two out-sequence chars", Line("#a#@b@AB$ACK$<OK>~"), 0},
        {"missing ~", Line("#a#@b@$WHO$<X>v"), 0},
        {"missing CR", who + "\n", 0},
        {"LF CR", who + "\n\r", 0},
        {"nothing after ~", who, 0},
        {"raw # in value", Line("#a#@b@$X$<M>a#b~"), 0},
        {"raw $ in value", Line("#a#@b@$X$<M>a$b~"), 0},
        {"raw > in value", Line("#a#@b@$X$<M>a>b~"), 0},
        {"raw @ in value", Line("#a#@b@$X$<M>a@b~"), 0},
        {"second %", Line("#a#@b@$X$<M>a%b%c~"), 0},
        {"0xE9 in source", Line("#a\xE9#@b@$X$~"), 0},
        {"0xE9 in tag", Line("#a#@b@$X$<M\xE9>v~"), 0},
        {"0xE9 in value", Line("#a#@b@$X$<M>\xE9~"), 0},
        {"0xE9 first in value", Line("#a#@b@$X$<M>v\xE9~"), 0},
        {"TAB in value", Line("#a#@b@$X$<M>a\tb~"), 0},
        {"TAB in command", Line("#a#@b@$X\tY$~"), 0},
        {"escaped control byte", Line("#a#@b@$X$<M>a\\\tb~"), 0},
        {"unescaped ~ in source", Line("#a~b#@b@$X$~"), 0},
        {"escaped ~ in source", Line("#a\\~b#@b@$X$~"), 1},
        {"ends inside a value", "#a#@b@$X$<M>abc", 0},
        {"ends inside a tag", "#a#@b@$X$<MMM", 0},
        {"ends after a backslash", "#a#@b@$X$<M>a\\", 0},
        {"ends after \\x", "#a#@b@$X$<M>a\\x4", 0},
        {"empty text", "", 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p(c.text);
        EXPECT_EQ(p.ok, c.ok);
        // A refused packet leaves no parameter chain, so nothing is left to free.
        if (!p.ok) {
            EXPECT_EQ(p.record.Params, nullptr);
        }
    }
}

// The character between @ and $ becomes OutSeqChar, and the one after the second $ becomes
// InSeqChar. A valueless tag gets an empty string.
TEST(PktParse, ReadsHeaderAndParameters) {
    Parsed p(Line("#GatewayConnection#@server@A$ACK$B<OK><X>v~"));
    ASSERT_EQ(p.ok, 1);
    EXPECT_STREQ(p.record.SourceId, "GatewayConnection");
    EXPECT_STREQ(p.record.DestId, "server");
    EXPECT_EQ(p.record.OutSeqChar, 'A');
    EXPECT_STREQ(p.record.Cmd, "ACK");
    EXPECT_EQ(p.record.InSeqChar, 'B');
    ASSERT_EQ(PktParamCount(&p.record), 2);
    EXPECT_STREQ(p.param(1)->Tag, "OK");
    EXPECT_STREQ(p.param(1)->Value, "");
    EXPECT_STREQ(p.param(2)->Tag, "X");
    EXPECT_STREQ(p.param(2)->Value, "v");
}

// Without sequence characters both fields stay 0, and with no tags the chain is null.
TEST(PktParse, NoSequenceCharacters) {
    Parsed p(Line("#a#@b@$WHO$~"));
    ASSERT_EQ(p.ok, 1);
    EXPECT_EQ(p.record.OutSeqChar, 0);
    EXPECT_EQ(p.record.InSeqChar, 0);
    EXPECT_EQ(p.record.Params, nullptr);
}

struct ValueCase {
    const char* name;
    std::string value;  // text after "<M>"
    int escapesOn;
    std::string first;
    const char* second;  // null: no split
};

// With escapes on, a backslash makes the next character literal, and \x takes two hex digits; a
// short one drops the backslash and keeps x and the rest as text. \0n gives a newline, and \t, \r
// and \n work as usual. With escapes off the backslash stays, yet a raw % still splits the value.
// An empty part after % leaves Part2 null.
TEST(PktParse, UnescapesValues) {
    const ValueCase cases[] = {
        {"escaped <", "a\\<b", 1, "a<b", nullptr},
        {"escaped < kept with escapes off", "a\\<b", 0, "a\\<b", nullptr},
        {"escaped # kept with escapes off", "a\\#b", 0, "a\\#b", nullptr},
        {"hex escape", "x\\x41y", 1, "xAy", nullptr},
        {"lower-case hex escape", "\\xe9", 1, "\xE9", nullptr},
        {"short hex escape", "\\x4g", 1, "x4g", nullptr},
        {"backslash zero", "\\0n", 1, "\n", nullptr},
        {"control escapes", "\\t\\r\\n", 1, "\t\r\n", nullptr},
        {"escaped backslash", "\\\\", 1, "\\", nullptr},
        {"escaped ~", "a\\~", 1, "a~", nullptr},
        {"split", "a%b", 1, "a", "b"},
        {"empty second part", "a%", 1, "a", nullptr},
        {"escaped %", "a\\%b", 1, "a%b", nullptr},
        {"split with escapes off", "a%b", 0, "a", "b"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p(Line("#a#@b@$X$<M>" + c.value + "~"), c.escapesOn);
        ASSERT_EQ(p.ok, 1);
        ASSERT_EQ(PktParamCount(&p.record), 1);
        EXPECT_EQ(std::string(p.param(1)->Value), c.first);
        if (c.second == nullptr) {
            EXPECT_EQ(p.param(1)->Part2, nullptr);
        } else {
            ASSERT_NE(p.param(1)->Part2, nullptr);
            EXPECT_STREQ(p.param(1)->Part2, c.second);
        }
    }
}

// An unescaped < ends the value and opens the next tag instead of failing.
TEST(PktParse, RawLessThanStartsNextParameter) {
    Parsed p(Line("#a#@b@$X$<M>a<N>b~"));
    ASSERT_EQ(p.ok, 1);
    ASSERT_EQ(PktParamCount(&p.record), 2);
    EXPECT_STREQ(p.param(1)->Value, "a");
    EXPECT_STREQ(p.param(2)->Tag, "N");
}

struct LimitCase {
    const char* name;
    std::string text;
    int ok;
};

// The limits are 25 characters for source and destination, 9 for the command, 11 for a tag and
// 1013 for a value, where an escape counts as the one character it stores. Both parts of a split
// share the 1013: 500 + 513 passes and 500 + 514 fails.
TEST(PktParse, FieldLimits) {
    auto packet = [](const std::string& src, const std::string& dest, const std::string& cmd,
                     const std::string& tag, const std::string& value) {
        return Line("#" + src + "#@" + dest + "@$" + cmd + "$<" + tag + ">" + value + "~");
    };
    // The zero-escape row passes although its raw text is far past 1013 bytes, so those zeros
    // store nothing. A % is refused after 1013 characters but passes after 1012.
    const LimitCase cases[] = {
        {"source 25", packet(std::string(25, 's'), "b", "X", "T", "v"), 1},
        {"source 26", packet(std::string(26, 's'), "b", "X", "T", "v"), 0},
        {"dest 25", packet("a", std::string(25, 'd'), "X", "T", "v"), 1},
        {"dest 26", packet("a", std::string(26, 'd'), "X", "T", "v"), 0},
        {"command 9", packet("a", "b", std::string(9, 'C'), "T", "v"), 1},
        {"command 10", packet("a", "b", std::string(10, 'C'), "T", "v"), 0},
        {"tag 11", packet("a", "b", "X", std::string(11, 't'), "v"), 1},
        {"tag 12", packet("a", "b", "X", std::string(12, 't'), "v"), 0},
        {"value 1013", packet("a", "b", "X", "T", std::string(1013, 'v')), 1},
        {"value 1014", packet("a", "b", "X", "T", std::string(1014, 'v')), 0},
        {"escaped value 1013", packet("a", "b", "X", "T", Repeat("\\<", 1013)), 1},
        {"escaped value 1014", packet("a", "b", "X", "T", Repeat("\\<", 1014)), 0},
        {"zero escapes count nothing",
         packet("a", "b", "X", "T", "\\" + std::string(600, '0') + "x" + std::string(1012, 'v')), 1},
        {"split 1013", packet("a", "b", "X", "T", std::string(500, 'v') + "%" + std::string(513, 'w')), 1},
        {"split 1014", packet("a", "b", "X", "T", std::string(500, 'v') + "%" + std::string(514, 'w')), 0},
        {"split with two more", packet("a", "b", "X", "T", std::string(1012, 'v') + "%ww"), 0},
        {"split without room", packet("a", "b", "X", "T", std::string(1013, 'v') + "%"), 0},
        {"split after 1012", packet("a", "b", "X", "T", std::string(1012, 'v') + "%"), 1},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p(c.text);
        EXPECT_EQ(p.ok, c.ok);
    }
}

struct FieldCase {
    const char* name;
    std::string text;
    unsigned max;
    int result;
    std::string out;
};

// The scanner copies up to the delimiter, keeping escapes as raw text, and returns why it stopped.
// max counts the terminator: with 3, "ab" fits but "abc" is too long. The output keeps what was
// read before stopping.
TEST(PktReadField, ResultCodes) {
    const FieldCase cases[] = {
        {"delimiter", "abc#x", 26, kPktFieldDelimiter, "abc"},
        {"end of text", "abc", 26, kPktFieldEnd, "abc"},
        {"control", "ab\x01#", 26, kPktFieldControl, "ab"},
        {"unescaped ~", "ab~#", 26, kPktFieldTilde, "ab"},
        {"escaped ~", "a\\~b#", 26, kPktFieldDelimiter, "a\\~b"},
        {"too long before delimiter", "abc#", 3, kPktFieldTooLong, "abc"},
        {"high byte", "ab\xE9#", 26, kPktFieldHighByte, "ab"},
        {"max minus one", "ab#", 3, kPktFieldDelimiter, "ab"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        char out[32];
        const char* cursor = c.text.c_str();
        EXPECT_EQ(PktReadField(&cursor, out, c.max, '#'), c.result);
        EXPECT_EQ(std::string(out), c.out);
        // Whatever the result, the cursor must stay within the text.
        EXPECT_LE(cursor, c.text.c_str() + c.text.size());
    }
}

// On success the cursor sits just past the delimiter.
TEST(PktReadField, CursorStopsAfterDelimiter) {
    const char* text = "ab#cd";
    const char* cursor = text;
    char out[8];
    ASSERT_EQ(PktReadField(&cursor, out, 26, '#'), kPktFieldDelimiter);
    EXPECT_STREQ(cursor, "cd");
}

TEST(PktReadValue, NeverWritesPastItsLimit) {
    // The buffer is exactly max + 1 bytes; ASan reports any write past it.
    const unsigned max = 8;
    // "123456%78<" fills the buffer with the split's NUL: a limit that forgot to count that NUL
    // would store its last digit at out[max] and the terminator past the end.
    const char* texts[] = {"1234567<",
                           "12345678<",
                           "123%4567<",
                           "1234567%<",
                           "123456%7<",
                           "123456%78<",
                           "\\x41\\x41\\x41\\x41\\x41\\x41\\x41\\x41~"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        std::vector<char> out(max + 1);
        char* part2 = nullptr;
        const char* cursor = t;
        int r = PktReadValue(&cursor, out.data(), max, &part2, 1);
        // The outcome may vary; the call only has to return one of these three codes while ASan
        // watches the buffer.
        EXPECT_TRUE(r == kPktValueNextParam || r == kPktValueEnd || r == kPktValueTooLong);
    }
}

// Control covers control bytes, high bytes and text that ends with no ~ or <. Forbidden covers a
// raw @ and a second %. Ten characters against a max of 8 are too long.
TEST(PktReadValue, ResultCodes) {
    struct {
        const char* text;
        int result;
    } cases[] = {
        {"ab<", kPktValueNextParam},       {"ab~", kPktValueEnd},      {"a\x01", kPktValueControl},
        {"a\xE9", kPktValueControl},       {"a@", kPktValueForbidden}, {"a%b%", kPktValueForbidden},
        {"abcdefghij<", kPktValueTooLong}, {"", kPktValueControl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char out[16];
        char* part2 = nullptr;
        const char* cursor = c.text;
        EXPECT_EQ(PktReadValue(&cursor, out, 8, &part2, 1), c.result);
    }
}

// PacketSetRxCursor points the reader at an in-memory text. The first line carries the checksum
// that the PktChecksum test computes for this packet, so it parses.
TEST(PktReadLine, ReadsFromTheThreadCursor) {
    std::string text = Line("#a#@b@$WHO$~3d06") + "rest";
    PacketSetRxCursor(text.c_str());
    PacketData record;
    PktReset(&record, 0);
    EXPECT_EQ(PktReadAndParseEscaped(&record), 1);
    EXPECT_STREQ(record.Cmd, "WHO");
    PktReset(&record, 1);
    // The rest has no LF: the line fills with 0xFF once the text runs out.
    EXPECT_EQ(PktReadAndParse(&record, 1), 0);
    char line[kPktReadLineSize];
    EXPECT_EQ(PktReadLine(line), 0);
    EXPECT_EQ(static_cast<unsigned char>(line[kPktReadLineMax - 1]), 0xFFu);
    // The cursor is cleared before the text it points into goes out of scope.
    PacketSetRxCursor(nullptr);
}

}  // namespace
