/*
 * Checks the command dispatcher and the small text parsers beneath it. ParseOne runs a command
 * word with a parameter string through the parser and returns the handler call it produced as
 * text, or "refused". CheckParseTable does the same for rows of label, parameters and expected
 * text. The helper tests fix the number, keyword, ON/OFF and marker rules. The command tables fix,
 * word by word, the tag order, which tags may carry values and how each form maps to the handler's
 * arguments.
 */
#include <gtest/gtest.h>

#include "PacketData.h"
#include "ParseCmd.h"
#include "RecordingHandler.h"

namespace {

// Dispatch matches the command word exactly and case-sensitively, so unknown, empty and lower-case
// words are all refused.
TEST(ParseDispatch, UnknownEmptyAndLowerCaseWordsAreRefused) {
    EXPECT_EQ(ParseOne("NOSUCH", "<OK>"), "refused");
    EXPECT_EQ(ParseOne("", "<OK>"), "refused");
    EXPECT_EQ(ParseOne("ack", "<OK>"), "refused");
    EXPECT_EQ(ParseOne("ACK", "<OK>"), "DoAck 0 0");
}

// Only ASCII digits pass, leading zeros included. Overflow fails instead of wrapping: 4294967295
// is accepted and 4294967296 refused. Signs, spaces on either side, letters and the empty string
// are refused.
TEST(ParseDecimal, AcceptsDigitsOnlyAndRefusesOverflow) {
    struct Row {
        const char* text;
        int ok;
        unsigned value;
    } rows[] = {
        {"0", 1, 0},
        {"42", 1, 42},
        {"4294967295", 1, 4294967295u},
        {"004294967295", 1, 4294967295u},
        {"4294967296", 0, 0},
        {"4294967297", 0, 0},
        {"99999999999999999999", 0, 0},
        {"", 0, 0},
        {"+1", 0, 0},
        {" 1", 0, 0},
        {"1 ", 0, 0},
        {"-1", 0, 0},
        {"1a", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        unsigned out = 777;
        EXPECT_EQ(ParseDecimal(row.text, &out), row.ok);
        EXPECT_EQ(out, row.ok ? row.value : 777u);  // written only on success
    }
}

// The magnitude must stay below 2^31 on either side, so -2147483648 is refused even though an int
// can hold it, while "-0" reads as 0.
TEST(ParseSignedDecimal, OptionalMinusBelowTwoToThe31) {
    struct Row {
        const char* text;
        int ok;
        int value;
    } rows[] = {
        {"-0", 1, 0},
        {"-5", 1, -5},
        {"2147483647", 1, 2147483647},
        {"-2147483647", 1, -2147483647},
        {"2147483648", 0, 0},
        {"-2147483648", 0, 0},
        {"-", 0, 0},
        {"--1", 0, 0},
        {"+1", 0, 0},
        {"4294967297", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        int out = 777;
        EXPECT_EQ(ParseSignedDecimal(row.text, &out), row.ok);
        EXPECT_EQ(out, row.ok ? row.value : 777);
    }
}

// Returns the index of an exact, case-sensitive match in the null-terminated list, or -1.
TEST(ParseKeyword, PositionInListOrMinusOne) {
    const char* const list[] = {"OFF", "ON", nullptr};
    const char* const empty[] = {nullptr};
    EXPECT_EQ(ParseKeyword("ON", list), 1);
    EXPECT_EQ(ParseKeyword("on", list), -1);
    EXPECT_EQ(ParseKeyword("ON", empty), -1);
}

// A null parameter is accepted and leaves the mask alone. Bits accumulate across calls: ON with 4
// takes the mask from 0 to 8, then OFF with 1 takes it to 9. A word other than OFF or ON returns
// 0.
TEST(ParseOnOffBit, NullAcceptedValueMustBeOffOrOn) {
    PacketParam p{};
    unsigned mask = 0;
    EXPECT_EQ(ParseOnOffBit(nullptr, &mask, 4), 1);
    EXPECT_EQ(mask, 0u);
    snprintf(p.Value, sizeof p.Value, "ON");
    EXPECT_EQ(ParseOnOffBit(&p, &mask, 4), 1);
    EXPECT_EQ(mask, 8u);
    snprintf(p.Value, sizeof p.Value, "OFF");
    EXPECT_EQ(ParseOnOffBit(&p, &mask, 1), 1);
    EXPECT_EQ(mask, 9u);
    snprintf(p.Value, sizeof p.Value, "YES");
    EXPECT_EQ(ParseOnOffBit(&p, &mask, 1), 0);
    EXPECT_EQ(ParseValueLength(&p), 3);
    EXPECT_EQ(ParseValueLength(nullptr), 0);
}

// The position is zero-based and case-sensitive: 'a' is at 2 while 'G' is at 7, and an absent
// letter gives -1.
TEST(ParseSearchMarker, PositionOfLetter) {
    EXPECT_EQ(ParseSearchMarker('a', "tmapgrAG"), 2);
    EXPECT_EQ(ParseSearchMarker('G', "tmapgrAG"), 7);
    EXPECT_EQ(ParseSearchMarker('x', "tmapgrAG"), -1);
}

// VERSION needs exactly one valueless <SUPPORT>. PING takes nothing or a valueless <RESET>, passed
// as 0 or 1. WHO needs exactly one valueless <DESTINATION> (0) or <LISTENING> (1).
TEST(ParseCmd, ShortWords) {
    CheckParseTable("VERSION", {
                                   {"support", "<SUPPORT>", "DoVersion 0 0 0"},
                                   {"none", "", "refused"},
                                   {"value", "<SUPPORT>x", "refused"},
                                   {"two", "<SUPPORT><SUPPORT>", "refused"},
                               });
    CheckParseTable("PING", {
                                {"none", "", "DoPing 0"},
                                {"reset", "<RESET>", "DoPing 1"},
                                {"reset value", "<RESET>1", "refused"},
                                {"other", "<X>", "refused"},
                            });
    CheckParseTable("WHO", {
                               {"destination", "<DESTINATION>", "DoWho 0"},
                               {"listening", "<LISTENING>", "DoWho 1"},
                               {"value", "<DESTINATION>x", "refused"},
                               {"two", "<DESTINATION><LISTENING>", "refused"},
                               {"none", "", "refused"},
                           });
    // <MESSAGE> must come first; <TYPE> and <DETAIL> may only follow it.
    CheckParseTable("BROADCAST", {
                                     {"message", "<MESSAGE>hi<TYPE>x<DETAIL>y", "DoBroadcast"},
                                     {"only message", "<MESSAGE>", "DoBroadcast"},
                                     {"type first", "<TYPE>x<MESSAGE>hi", "refused"},
                                     {"none", "", "refused"},
                                 });
    CheckParseTable("ALERT", {
                                 {"message", "<MESSAGE>x", "DoAlert"},
                                 {"two", "<MESSAGE>x<MESSAGE>y", "refused"},
                             });
    CheckParseTable("PAUSE", {{"none", "", "DoPause"}, {"one", "<X>", "refused"}});
    // Every RESET form shown here is refused.
    CheckParseTable("RESET", {{"none", "", "refused"}, {"one", "<ALL>", "refused"}});
}

// The set form needs all five tags in the order BAUD, BITS, START, STOP, PARITY and nothing more;
// ODD is passed as 1, NONE as 2, and other parity words are refused. The <SUPPORT> form needs a
// valueless second tag plus a third, and passes 0 where the set form passes 1.
TEST(ParseCmd, RS232) {
    CheckParseTable("RS232",
                    {
                        {"set", "<BAUD>9600<BITS>8<START>1<STOP>1<PARITY>ODD", "DoRS232 1 9600 8 1 1 1"},
                        {"parity none", "<BAUD>1<BITS>2<START>3<STOP>4<PARITY>NONE", "DoRS232 1 1 2 3 4 2"},
                        {"bad parity", "<BAUD>1<BITS>2<START>3<STOP>4<PARITY>MARK", "refused"},
                        {"sixth", "<BAUD>1<BITS>2<START>3<STOP>4<PARITY>ODD<X>", "refused"},
                        {"order", "<BITS>8<BAUD>9600<START>1<STOP>1<PARITY>ODD", "refused"},
                        {"support", "<SUPPORT><STOP><X>y", "DoRS232 0 0 0 0 0 3"},
                        {"support value", "<SUPPORT><STOP>1", "refused"},
                        {"support alone", "<SUPPORT>", "refused"},
                        {"none", "", "refused"},
                    });
}

// The first tag picks the kind: OK 0, RXD 1, ERROR 2, WARNING 3, and OK ignores the tags after it.
// ERROR and WARNING need a second tag whose value starts with two hex digits, which give the
// number: "1F bad" is 31 and "ab" is 171.
TEST(ParseCmd, ACK) {
    CheckParseTable("ACK", {
                               {"ok with data", "<OK><A>1<B>2<C>3<D>4<E>5", "DoAck 0 0"},
                               {"rxd", "<RXD>", "DoAck 1 0"},
                               {"error", "<ERROR><MESSAGE>1F bad", "DoAck 2 31"},
                               {"warning lower", "<WARNING><X>ab", "DoAck 3 171"},
                               {"one digit", "<ERROR><MESSAGE>1 bad", "refused"},
                               {"no number", "<ERROR>", "refused"},
                               {"ok value", "<OK>x", "refused"},
                               {"other", "<DONE>", "refused"},
                               {"none", "", "refused"},
                           });
}

// The results are bit sets: WANT ON gives 256 (0x100), UPDATE TRACKDB gives 513 (0x201), and a
// valueless ABORT adds 65536 for 66049.
TEST(ParseCmd, ONLINEAndTEMPINR) {
    CheckParseTable("ONLINE", {
                                  {"want on", "<WANT><ON>", "DoOnline 256"},
                                  {"want off", "<WANT><OFF>", "DoOnline 0"},
                                  {"want value", "<WANT><ON>1", "refused"},
                                  {"want third", "<WANT><ON><X>", "refused"},
                                  {"update", "<UPDATE><TRACKDB>", "DoOnline 513"},
                                  {"abort", "<UPDATE><TRACKDB><ABORT>", "DoOnline 66049"},
                                  {"abort value", "<UPDATE><TRACKDB><ABORT>1", "refused"},
                                  {"one", "<WANT>", "refused"},
                              });
    // OFF stands alone and passes a null path. ON needs a non-empty <PATH>, whose doubled
    // backslash reaches the handler as one.
    CheckParseTable("TEMPINR", {
                                   {"off", "<OFF>", "DoTempINR 0 null"},
                                   {"on", "<ON><PATH>c:\\\\x", "DoTempINR 1 'c:\\x'"},
                                   {"on empty", "<ON><PATH>", "refused"},
                                   {"on alone", "<ON>", "refused"},
                                   {"off two", "<OFF><X>y", "refused"},
                                   {"first value", "<OFF>1", "refused"},
                               });
}

// The kinds are TRACK 0, MEDIA 1 and PLAYLIST 2. A trailing <TRACK> is allowed only after MEDIA
// and sets the last argument to 1. 4294967303 is 2^32 + 7 and is refused, not wrapped to 7.
TEST(ParseCmd, DELETE) {
    CheckParseTable("DELETE", {
                                  {"track", "<TRACK><ID>7", "DoDelete 0 7 0"},
                                  {"playlist", "<PLAYLIST><ID>7", "DoDelete 2 7 0"},
                                  {"media", "<MEDIA><ID>7", "DoDelete 1 7 0"},
                                  {"media tracks", "<MEDIA><ID>7<TRACK>", "DoDelete 1 7 1"},
                                  {"track tracks", "<TRACK><ID>7<TRACK>", "refused"},
                                  {"no id", "<MEDIA><ID>", "refused"},
                                  {"wrapped id", "<MEDIA><ID>4294967303", "refused"},
                                  {"one", "<MEDIA>", "refused"},
                              });
}

// The kinds are CATEGORIES 0, LIST 1, READ 2 and SET 3. LIST may add FROM, which must be at least
// 1, and FOR, then nothing else. READ with <ITEM> adds 256 for 258 and ignores later tags; READ
// followed by LIST passes both names and FROM. READ needs a non-empty name, and SET needs a
// non-empty HAS with nothing after it.
TEST(ParseCmd, CONFIGAndCOMMS) {
    CheckParseTable("CONFIG", {
                                  {"categories", "<CATEGORIES>", "DoConfig 0 0 0 null null null"},
                                  {"categories two", "<CATEGORIES><X>", "refused"},
                                  {"list", "<LIST>net", "DoConfig 1 0 0 'net' null null"},
                                  {"list page", "<LIST>net<FROM>2<FOR>5", "DoConfig 1 2 5 'net' null null"},
                                  {"list zero", "<LIST>net<FROM>0", "refused"},
                                  {"list after", "<LIST>net<FROM>1<FOR>1<X>", "refused"},
                                  {"read item", "<READ>Information<ITEM>SerialNumber<X>",
                                   "DoConfig 258 0 0 'Information' 'SerialNumber' null"},
                                  {"read list", "<READ>a<LIST>b<FROM>3", "DoConfig 2 3 0 'a' 'b' null"},
                                  {"read empty", "<READ><ITEM>x", "refused"},
                                  {"set", "<SET>a<ITEM>b<HAS>c", "DoConfig 3 0 0 'a' 'b' 'c'"},
                                  {"set more", "<SET>a<ITEM>b<HAS>c<X>", "refused"},
                                  {"set empty has", "<SET>a<ITEM>b<HAS>", "refused"},
                              });
    // COMMS maps SET to 0, READ to 1 and RESET to 2. READ passes an empty third string and accepts
    // nothing after ITEM; RESET takes no value.
    CheckParseTable("COMMS", {
                                 {"set", "<SET>a<ITEM>b<HAS>c", "DoComms 0 0 0 'a' 'b' 'c'"},
                                 {"read", "<READ>a<ITEM>b", "DoComms 1 0 0 'a' 'b' ''"},
                                 {"read more", "<READ>a<ITEM>b<X>", "refused"},
                                 {"reset", "<RESET>", "DoComms 2 0 0 null null null"},
                                 {"reset value", "<RESET>1", "refused"},
                                 {"other", "<LIST>", "refused"},
                             });
}

}  // namespace
