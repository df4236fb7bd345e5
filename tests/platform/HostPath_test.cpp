#include "HostPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::HostPath;

// A name joins a host path with one '/' between them, as it is.
TEST(HostPathTest, ANameJoinsWithOneSlash) {
    const struct {
        const char* name;
        std::string path, below, expected;
    } rows[] = {
        {"a name", "/media/e", "Caf\xC3\xA9", "/media/e/Caf\xC3\xA9"},
        {"a final '/'", "/media/e//", "x", "/media/e/x"},
        {"a leading '/' of the name", "/media/e", "/x", "/media/e/x"},
        {"the root", "/", "x", "/x"},
        {"a path below", "/m", "a/b\\c", "/m/a/b\\c"},
        {"an empty path", "", "x", "x"},
        {"an empty name", "/m/", "", "/m/"},
        {"a name of '/' alone", "/m", "/", "/m"},
        {"a relative path", "work", "x", "work/x"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ((HostPath(row.path) / HostPath(row.below)).bytes(), row.expected);
    }
}

// Program text becomes the host's form once; host bytes are kept as they are.
TEST(HostPathTest, ProgramTextIsConvertedOnce) {
    EXPECT_EQ(HostPath::FromText("Caf\xE9 \x80").bytes(), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(HostPath("Caf\xC3\xA9").bytes(), "Caf\xC3\xA9");
    EXPECT_TRUE(HostPath(std::string("a\0b", 3)).HoldsZeroByte());
    EXPECT_FALSE(HostPath("ab").HoldsZeroByte());
}

}  // namespace
