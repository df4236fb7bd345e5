#include "PathText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScopedEnv.h"
#include "TempFolder.h"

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

// A name a listing gives is the host's: it joins a host or relative path as it is, and a drive path
// as its program text, or, where no program text gives it, as the host path the drive maps to.
TEST(PathTextTest, HostNamesJoinAPathAsTheyAre) {
    ScopedEnv drive("LODKIT_DRIVE_E", "/media/e");
    const std::string album =
        "Caf\xC3\xA9 0002 \xE2\x80\x93 \xE2\x82\xACuro \xC3\xBC";  // as the host holds it
    const struct {
        const char* name;
        std::string path, host, expected;
    } rows[] = {
        {"host path", "/tmp/" + kCyrillic, album, "/tmp/" + kCyrillic + "/" + album},
        {"host path with a final '/'", "/tmp/", "02_Trk 02 \xC3\xA9\xC3\xA8.mp3",
         "/tmp/02_Trk 02 \xC3\xA9\xC3\xA8.mp3"},
        {"relative path", "work\\tmp", album, "work\\tmp\\" + album},
        {"a host name that looks rooted", "/tmp", "C:x", "/tmp/C:x"},
        {"empty path", "", album, album},
        {"empty name", "/tmp", "", "/tmp"},
        {"drive path", "E:\\Orvo Server Backup", album,
         "E:\\Orvo Server Backup\\Caf\xE9 0002 \x96 \x80uro \xFC"},
        {"a drive's root", "E:", "02_Trk 02 \xC3\xA9\xC3\xA8.mp3", "E:\\02_Trk 02 \xE9\xE8.mp3"},
        {"a name Windows-1252 cannot hold", "E:\\Caf\xE9", kCyrillic, "/media/e/Caf\xC3\xA9/" + kCyrillic},
        {"a byte that is no UTF-8", "E:\\x", "\xE9", "/media/e/x/\xE9"},
        {"a backslash in the name", "E:\\x", "A\\B", "/media/e/x/A\\B"},
        {"a colon in the name", "E:\\x", "C:x", "/media/e/x/C:x"},
        {"an unmapped drive", "Q:\\x", kCyrillic, "Q:\\x\\" + std::string(5, '?')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PathAppendName(row.path, HostPath(row.host)), row.expected);
    }
}

// Where a host name joins a drive path as the host path the drive maps to, that path holds no link,
// as a set's files are opened; the name itself is the host's.
TEST(PathTextTest, AHostNameBelowADriveThroughALinkJoinsItsPhysicalPath) {
    TempFolder dir;
    const std::string real = std::filesystem::canonical(dir.path()).string();
    std::filesystem::create_directory(real + "/stick");
    std::filesystem::create_directory_symlink(real + "/stick", real + "/link");
    ScopedEnv drive("LODKIT_DRIVE_E", real + "/link");
    EXPECT_EQ(PathAppendName("E:\\", HostPath(kCyrillic)), real + "/stick/" + kCyrillic);
    EXPECT_EQ(PathAppendName("E:\\", HostPath("Caf\xC3\xA9")), "E:\\Caf\xE9");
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
