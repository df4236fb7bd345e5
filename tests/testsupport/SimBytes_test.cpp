/*
 * Checks SimBytes as shared bytes. Copies point at one buffer until either side writes a byte, is
 * assigned or is cleared, and a string moved in keeps its buffer. Comparisons count embedded zero
 * bytes, and gtest printing shows the size and at most 32 escaped bytes.
 */
#include "SimBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orvosim;

// Each change is applied once to the copy and once to the original, so a write through either side
// must leave the other with the old bytes.
TEST(SimBytes, CopiesShareTheBytesUntilOneOfThemChanges) {
    struct Row {
        const char* name;
        void (*change)(SimBytes&);
        std::string changed;  // the changed object's bytes after it
    };
    const Row rows[] = {
        {"byte written", [](SimBytes& b) { b[1] = 'X'; }, "aXcdef"},
        {"assigned", [](SimBytes& b) { b = std::string("other"); }, "other"},
        {"cleared", [](SimBytes& b) { b.clear(); }, ""},
    };
    const std::string bytes = "abcdef";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SimBytes original(bytes);
        SimBytes copy = original;
        EXPECT_EQ(copy.data(), original.data());  // one set of bytes for both
        row.change(copy);
        EXPECT_EQ(copy, row.changed);
        EXPECT_EQ(original, bytes);

        SimBytes changed(bytes);
        const SimBytes kept = changed;
        row.change(changed);
        EXPECT_EQ(changed, row.changed);
        EXPECT_EQ(kept, bytes);
    }
}

// An unchanged data pointer after the move shows that the 100000 bytes were taken over, not
// copied.
TEST(SimBytes, TakesAStringWithoutCopyingItsBytes) {
    std::string received(100000, 'r');
    const char* where = received.data();
    SimBytes media;
    media = std::move(received);
    EXPECT_EQ(media.data(), where);
    EXPECT_EQ(media.size(), 100000u);
}

TEST(SimBytes, ComparesWithStringsAndOtherBytes) {
    const SimBytes bytes(std::string("ab\0c", 4));
    EXPECT_EQ(bytes, std::string("ab\0c", 4));
    EXPECT_NE(bytes, "ab");  // a literal ends at its zero byte
    EXPECT_EQ(bytes, SimBytes(std::string("ab\0c", 4)));
    EXPECT_NE(bytes, SimBytes(std::string("ab\0d", 4)));
    EXPECT_EQ("", SimBytes());
    EXPECT_EQ(SimBytes(std::string()), SimBytes());
    EXPECT_TRUE(SimBytes().empty());
    EXPECT_STREQ(SimBytes().data(), "");
}

// Quotes, backslashes and non-printing bytes print as \xHH, and anything past 32 bytes is shown as
// a trailing ....
TEST(SimBytes, PrintsItsSizeAndFirstBytesEscaped) {
    EXPECT_EQ(testing::PrintToString(SimBytes()), "0 bytes \"\"");
    EXPECT_EQ(testing::PrintToString(SimBytes(std::string("a\"\\\x01\xFF", 5))),
              "5 bytes \"a\\x22\\x5C\\x01\\xFF\"");
    EXPECT_EQ(testing::PrintToString(SimBytes(std::string(40, 'z'))),
              "40 bytes \"" + std::string(32, 'z') + "\"...");
}

}  // namespace
