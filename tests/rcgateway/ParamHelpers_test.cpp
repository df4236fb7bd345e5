#include "ParamHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Replies read by tag keep 32-bit ids whole, as every other reader of server numbers does.
TEST(ParamHelpers, TaggedRepliesKeepThirtyTwoBitIdsWhole) {
    Packet reply;
    reply.AddParam("OK", "");
    reply.AddParam("ID", "3221225473");
    reply.AddParam("NUM", "3221225473");
    reply.AddParam("NAME", "x");
    uint32_t id = 0;
    int num = 0;
    std::string name;
    readTagged(reply, 2, {{"ID", &id}, {"NUM", &num}, {"NAME", &name}}, nullptr);
    EXPECT_EQ(id, 3221225473u);
    EXPECT_EQ(num, 2147483647);  // an int field: clamped, as the int view reads
    EXPECT_EQ(name, "x");
}

}  // namespace
