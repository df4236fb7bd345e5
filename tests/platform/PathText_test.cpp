#include "PathText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform;

const std::string kCyrillic = "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";  // "Папка" in UTF-8

TEST(PathTextTest, NamesJoinAPathInItsForm) {
    const struct {
        const char* name;
        std::string path, title, expected;
    } rows[] = {
        // A drive path is program text: the title joins it as it is.
        {"drive path", "E:\\Orvo Server Backup", "Caf\xE9", "E:\\Orvo Server Backup\\Caf\xE9"},
        // A host or relative path holds the host's bytes: the title becomes UTF-8, the rest stays.
        {"host path", "/tmp/" + kCyrillic, "Caf\xE9", "/tmp/" + kCyrillic + "/Caf\xC3\xA9"},
        {"relative path", kCyrillic, "Caf\xE9", kCyrillic + "\\Caf\xC3\xA9"},
        {"empty path", "", "\x80", "\xE2\x82\xAC"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PathAppendName(row.path, row.title), row.expected);
    }
}

TEST(PathTextTest, ArgumentsAndMessages) {
    // Typed on the command line: a drive path is Windows-form text, anything else the host's bytes.
    EXPECT_EQ(PathFromArgument("C:\\T\xC3\xA9mp"), "C:\\T\xE9mp");
    EXPECT_EQ(PathFromArgument("/media/" + kCyrillic), "/media/" + kCyrillic);
    EXPECT_EQ(PathFromArgument(kCyrillic), kCyrillic);
    EXPECT_EQ(PathFromArgument("D"), "D");
    // In a message every path is program text: what Windows-1252 cannot hold shows as '?'.
    EXPECT_EQ(PathText("/tmp/" + kCyrillic + "/caf\xC3\xA9"), "/tmp/" + std::string(5, '?') + "/caf\xE9");
    EXPECT_EQ(PathText("E:\\Caf\xE9"), "E:\\Caf\xE9");
}

}  // namespace
