/*
 * Checks that the loaded help text equals the expected help text byte for byte.
 */
#include "program/LKHelpText.h"

#include <gtest/gtest.h>

#include "ExpectedHelp.h"

namespace {

TEST(LKHelpTextTest, ByteForByteWithCrLfLineEnds) {
    EXPECT_EQ(LoadHelpText(), ExpectedHelpText());
}

}  // namespace
