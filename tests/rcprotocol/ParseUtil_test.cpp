// Numbers that the parsers hand to int parameters: 2^31 - 1 passes, 2^31 and more are refused (or,
// where a grammar reads an invalid number as 0, read as 0), never handed on as negative values.
#include "ParseUtil.h"

#include <gtest/gtest.h>

#include "RecordingHandler.h"

namespace {

// A row holds a trace label, the command word, the parameter text, and the expected handler call
// text or "refused".
struct LimitRow {
    const char* name;
    const char* cmd;
    const char* params;
    const char* call;
};

// Each row pushes a number of 2^31 or more into a parameter that the handler takes as an int. The
// two rows at 2147483647 show the largest value passing through unchanged, and most of the other
// rows must be refused.
TEST(ParseIntTag, NumbersAnOperationCannotTakeAreRefused) {
    // The PRESET rows and "search entry from" accept the packet despite the oversized number and
    // yield the call in their expectation. "play abs" refuses 4294967295 even though it fits an
    // unsigned.
    const LimitRow rows[] = {
        {"play ratio max", "PLAY", "<RATIO>2147483647", "DoPlay 1 2147483647 0"},
        {"play ratio", "PLAY", "<RATIO>2147483648", "refused"},
        {"play abs", "PLAY", "<SKIP><ABS>4294967295", "refused"},
        {"stop count", "STOP", "<AFTER><TRACK>2147483648", "refused"},
        {"record drive", "RECORD", "<CD>2147483648", "refused"},
        {"record compression", "RECORD", "<CD>1<COMPR>2147483648", "refused"},
        {"alter id", "ALTER", "<TRACK><ID>2147483648<NAME>x", "refused"},
        {"lookup id", "LOOKUP", "<MEDIA><ID>2147483648", "refused"},
        {"preset id reads as 0", "PRESET", "<ID>2147483648<CLEAR>", "DoPreset 1 0 0 0 null 0 null"},
        {"preset number reads as 0", "PRESET", "<ID>1<SET><ID>2147483648", "DoPreset 0 1 3 0 null 0 null"},
        {"rs232 baud", "RS232", "<BAUD>2147483648<BITS>8<START>1<STOP>1<PARITY>NONE", "refused"},
        {"delete id max", "DELETE", "<TRACK><ID>2147483647", "DoDelete 0 2147483647 0"},
        {"delete id", "DELETE", "<TRACK><ID>2147483648", "refused"},
        {"config from", "CONFIG", "<LIST>net<FROM>2147483648", "refused"},
        {"config for", "CONFIG", "<READ>a<LIST>b<FROM>1<FOR>2147483648", "refused"},
        {"select id", "SELECT", "<ID>2147483648", "refused"},
        {"select track number", "SELECT", "<MEDIA><ID>1<TRACK><NUM>2147483648", "refused"},
        {"status online id", "STATUS", "<ONLINE><ID>2147483648", "refused"},
        {"status free id", "STATUS", "<FREE><COMPR><ID>2147483648", "refused"},
        {"status compr id", "STATUS", "<COMPR><ID>2147483648", "refused"},
        {"status lookup id", "STATUS", "<LOOKUP><ID>2147483648", "refused"},
        {"search track id", "SEARCH", "<TRACK><ID>2147483648", "refused"},
        {"search media id", "SEARCH", "<MEDIA><ID>2147483648", "refused"},
        {"search entry id", "SEARCH", "<MEDIA><ID>2147483648<TRACK><FROM>1<FOR>1", "refused"},
        {"search entry from", "SEARCH", "<MEDIA><ID>5<TRACK><FROM>2147483648<FOR>1",
         "DoSearch 1025 -1 5 null -1 null 0"},
        {"search count tag", "SEARCH", "<COUNT><TAG>2147483648<CAT>a", "refused"},
        {"search list tag", "SEARCH", "<LIST><TAG>2147483648<CAT>a<FROM>1<FOR>1", "refused"},
        {"search commit id", "SEARCH", "<COMMIT><ID>2147483648", "refused"},
        {"search commit playlist", "SEARCH", "<COMMIT><ID>1<PLAYLIST>2147483648", "refused"},
        {"search commit tag", "SEARCH", "<COMMIT><TAG>2147483648<DPLIST><NAME>x", "refused"},
        {"search commit splist", "SEARCH", "<COMMIT><TAG>1<SPLIST>2147483648", "refused"},
        {"search delete entry", "SEARCH", "<DELETE><ENTRY><TAG>2147483648", "refused"},
        {"search cache at", "SEARCH", "<CACHE><LIST><MARKER>t1<AT>2147483648<NEXT>", "refused"},
        {"search cache from", "SEARCH", "<CACHE><LIST><MARKER>t1<FROM>2147483648", "refused"},
        {"search cache find id", "SEARCH", "<CACHE><FIND><MARKER>t1<ID>2147483648", "refused"},
    };
    // Every row runs through the same check, so the trace name is what tells a failing row apart.
    for (const LimitRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The whole call string, with every argument, must match the row's expectation.
        EXPECT_EQ(ParseOne(row.cmd, row.params), row.call);
    }
}

}  // namespace
