/*
 * Tests the path helpers in both forms they accept: drive-form text with backslashes, such as
 * "E:\a", and host paths with '/'. Each row of the first test names itself and holds a lambda that
 * calls one helper; the loop compares the lambda's string with the expected one under
 * SCOPED_TRACE, so a failure names its row. The second test pins the extension rule that
 * PathAddExtension, PathRenameExtension and PathRemoveExtension rows depend on.
 */
#include "ShellPath.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of the table; the name is passed to SCOPED_TRACE so a failing comparison reports which
// case broke.
struct Case {
    const char* name;
    // A std::function returning std::string lets one table call helpers with different parameters
    // and return types; PathFindFileName's result is wrapped in std::string inside its lambda so
    // every row compares strings.
    std::function<std::string()> call;
    std::string expected;
};

using namespace platform;

// In drive form the root keeps its backslash ("E:\Data\x" gives "E:\"), but "D:" alone stays "D:".
// A host path counts as its own root without a trailing '/' ("/media/usb1/" gives "/media/usb1"),
// and the drive root of a relative path is ".".
TEST(ShellPathTest, HelpersInBothForms) {
    // The extension rows follow the rule pinned in ExtensionRule. "02_Vol.5" already has the
    // extension ".5", so ".mp3" is not added. "02_Vol. 5" has none because the text after its dot
    // holds a blank, so ".mp3" is appended. A dot in a folder name ("a.b") never counts.
    const Case cases[] = {
        {"root of drive path", [] { return PathStripToRoot("E:\\Data\\x"); }, "E:\\"},
        {"root of drive", [] { return PathStripToRoot("D:"); }, "D:"},
        {"root of drive root", [] { return PathStripToRoot("D:\\"); }, "D:\\"},
        {"root of rooted path", [] { return PathStripToRoot("\\a\\b"); }, "\\"},
        {"root of relative path", [] { return PathStripToRoot("work\\tmp"); }, ""},
        {"root of host path", [] { return PathStripToRoot("/media/usb1/"); }, "/media/usb1"},
        {"root of host root", [] { return PathStripToRoot("/"); }, "/"},
        {"drive root of drive path", [] { return PathDriveRoot("E:\\Data\\x"); }, "E:\\"},
        {"drive root of host path", [] { return PathDriveRoot("/media/usb1/x"); }, "/media/usb1/x"},
        {"drive root of relative path", [] { return PathDriveRoot("work\\tmp"); }, "."},
        {"drive text of a lone letter", [] { return PathOfDriveText("D"); }, "D:"},
        {"drive text of a lone small letter", [] { return PathOfDriveText("e"); }, "e:"},
        {"drive text of a drive", [] { return PathOfDriveText("D:"); }, "D:"},
        {"drive text of a drive path", [] { return PathOfDriveText("D:\\Temp"); }, "D:\\Temp"},
        {"drive text of a host path", [] { return PathOfDriveText("/media/usb1"); }, "/media/usb1"},
        {"drive text of the host root", [] { return PathOfDriveText("/"); }, "/"},
        {"drive text of the current folder", [] { return PathOfDriveText("."); }, "."},
        {"drive text of a digit", [] { return PathOfDriveText("7"); }, "7"},
        {"drive text of nothing", [] { return PathOfDriveText(""); }, ""},
        {"append", [] { return PathAppend("E:\\a", "b"); }, "E:\\a\\b"},
        {"append after separator", [] { return PathAppend("E:\\a\\", "b"); }, "E:\\a\\b"},
        {"append to drive", [] { return PathAppend("D:", "Orvo Server Backup"); }, "D:\\Orvo Server Backup"},
        {"append leading separator", [] { return PathAppend("E:\\a", "\\b"); }, "E:\\a\\b"},
        {"append to empty", [] { return PathAppend("", "b"); }, "b"},
        {"append empty", [] { return PathAppend("E:\\a", ""); }, "E:\\a"},
        {"append rooted", [] { return PathAppend("E:\\a", "D:\\x"); }, "D:\\x"},
        {"append to host path", [] { return PathAppend("/tmp/x", "b"); }, "/tmp/x/b"},
        {"append to host root", [] { return PathAppend("/", "b"); }, "/b"},
        {"add extension", [] { return PathAddExtension("E:\\a\\03_Up_Down_ Live_", ".mp3"); },
         "E:\\a\\03_Up_Down_ Live_.mp3"},
        {"add extension kept", [] { return PathAddExtension("E:\\a\\01_x.wav", ".mp3"); }, "E:\\a\\01_x.wav"},
        {"add extension Vol.5", [] { return PathAddExtension("E:\\a\\02_Vol.5", ".mp3"); },
         "E:\\a\\02_Vol.5"},
        {"add extension blank after dot", [] { return PathAddExtension("E:\\a\\02_Vol. 5", ".mp3"); },
         "E:\\a\\02_Vol. 5.mp3"},
        {"add extension dot in folder", [] { return PathAddExtension("E:\\a.b\\x", ".mp3"); },
         "E:\\a.b\\x.mp3"},
        {"add extension host dot in folder", [] { return PathAddExtension("/a.b/x", ".mp3"); }, "/a.b/x.mp3"},
        {"rename extension", [] { return PathRenameExtension("E:\\a\\01_x.mp3", ".enc"); },
         "E:\\a\\01_x.enc"},
        {"rename extension none", [] { return PathRenameExtension("E:\\a\\x", ".enc"); }, "E:\\a\\x.enc"},
        {"rename host extension", [] { return PathRenameExtension("/t/Backup.enc", ".xml"); },
         "/t/Backup.xml"},
        {"remove extension", [] { return PathRemoveExtension("01_x.enc"); }, "01_x"},
        {"file name", [] { return std::string(PathFindFileName("E:\\a\\b.mp3")); }, "b.mp3"},
        {"file name plain", [] { return std::string(PathFindFileName("b.mp3")); }, "b.mp3"},
        {"file name after drive", [] { return std::string(PathFindFileName("E:b")); }, "b"},
        {"file name trailing", [] { return std::string(PathFindFileName("E:\\a\\")); }, "a\\"},
        {"file name host", [] { return std::string(PathFindFileName("/t/x.mp3")); }, "x.mp3"},
        {"remove file name", [] { return PathRemoveFileSpec("E:\\a\\b"); }, "E:\\a"},
        {"remove file name to root", [] { return PathRemoveFileSpec("E:\\a"); }, "E:\\"},
        {"remove file name of root", [] { return PathRemoveFileSpec("E:\\"); }, "E:\\"},
        {"remove file name relative", [] { return PathRemoveFileSpec("a"); }, ""},
        {"remove file name trailing", [] { return PathRemoveFileSpec("E:\\a\\b\\"); }, "E:\\a"},
        {"remove file name host", [] { return PathRemoveFileSpec("/t/a/b"); }, "/t/a"},
        {"remove file name host top", [] { return PathRemoveFileSpec("/a"); }, "/"},
    };
    // Rows run in order within one test, so a failing row does not hide the ones after it;
    // EXPECT_EQ goes on to the next row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.expected);
    }
}

// The extension starts at the last '.' of the final path component and includes it. It is empty
// when the component has no dot, or when the text after the dot holds a blank.
TEST(ShellPathTest, ExtensionRule) {
    EXPECT_EQ(PathFindExtension("Vol.5"), ".5");
    // The dot's text ".b c" holds a blank, so the name has no extension.
    EXPECT_EQ(PathFindExtension("a.b c"), "");
    // Only the last dot counts: ".d" has no blank, even though ".b c" before it does.
    EXPECT_EQ(PathFindExtension("a.b c.d"), ".d");
    // The dot lies in the folder "x.y"; the final component "z" has none, so the result is empty.
    EXPECT_EQ(PathFindExtension("E:\\x.y\\z"), "");
    // A trailing dot alone is an extension of just ".".
    EXPECT_EQ(PathFindExtension("name."), ".");
}

}  // namespace
