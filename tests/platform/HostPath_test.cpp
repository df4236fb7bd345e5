#include "HostPath.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "FolderList.h"
#include "TempFolder.h"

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

// A host path with a zero byte reaches no system call, which would take the bytes before it for
// another path: the file of that shorter name stays.
TEST(HostPathTest, AZeroByteIsRefusedNotCut) {
    TempFolder dir;
    TempFolder::Write(dir / "a", "kept");
    const HostPath cut(dir / "a" + std::string(1, '\0') + "b");
    EXPECT_EQ(platform::DeleteFile(cut).error(), EINVAL);
    EXPECT_EQ(platform::RemoveFolder(HostPath(dir.path() + std::string(1, '\0'))).error(), EINVAL);
    std::vector<platform::FolderEntry> entries;
    EXPECT_EQ(platform::ListFolder(HostPath(dir.path() + std::string(1, '\0') + "x"), &entries).error(),
              EINVAL);
    EXPECT_TRUE(TempFolder::Exists(dir / "a"));
}

}  // namespace
