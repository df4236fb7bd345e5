/*
 * Tests ToHostPath, which maps a drive-letter path through the LODKIT_DRIVE_<letter> variable to a
 * host path, folds "." and "..", and turns a drive path's text into UTF-8. Host paths and relative
 * paths keep their bytes and only change backslashes where the path is relative.
 */
#include "Drive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

namespace {

using platform::ToHostPath;

class DriveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // E's mapping ends in a slash and R's is the root, so the expected paths show that neither
        // doubles a separator; Q is left unmapped for the error test.
        setenv("LODKIT_DRIVE_E", "/media/usb1/", 1);
        setenv("LODKIT_DRIVE_R", "/", 1);
        unsetenv("LODKIT_DRIVE_Q");
    }
    void TearDown() override {
        unsetenv("LODKIT_DRIVE_E");
        unsetenv("LODKIT_DRIVE_R");
    }
    static std::string Host(const char* path) {
        std::string host;
        platform::Status s = ToHostPath(path, &host);
        EXPECT_TRUE(s.ok()) << s.text();
        return host;
    }
};

TEST_F(DriveTest, MapsDriveLettersAndKeepsHostPaths) {
    EXPECT_EQ(Host("E:\\Orvo Server Backup\\Abbey Road\\01_x.enc"),
              "/media/usb1/Orvo Server Backup/Abbey Road/01_x.enc");
    EXPECT_EQ(Host("e:\\x"), "/media/usb1/x");
    EXPECT_EQ(Host("E:"), "/media/usb1");
    // A bare drive and its root both give the mapping without a trailing slash.
    EXPECT_EQ(Host("E:\\"), "/media/usb1");
    EXPECT_EQ(Host("E:x/y"), "/media/usb1/x/y");
    EXPECT_EQ(Host("R:\\x"), "/x");
    // A drive's root has no parent: ".." stops there, "." and doubled separators go.
    EXPECT_EQ(Host("E:\\..\\..\\etc\\x"), "/media/usb1/etc/x");
    EXPECT_EQ(Host("E:\\a\\.\\b\\..\\..\\..\\c"), "/media/usb1/c");
    EXPECT_EQ(Host("E:a\\\\b\\..\\"), "/media/usb1/a");
    EXPECT_EQ(Host("E:\\...\\x"), "/media/usb1/.../x");
    // An absolute host path is left whole, backslash included, while a relative path gets slashes.
    EXPECT_EQ(Host("/tmp/a\\b"), "/tmp/a\\b");
    EXPECT_EQ(Host("work\\tmp"), "work/tmp");
}

// Only a drive path holds program text; host and relative paths are the host's bytes already.
TEST_F(DriveTest, DrivePathTextBecomesUtf8AndHostBytesStayAsTheyAre) {
    // The mapping's bytes are already UTF-8 and stay as they are; only the text after the letter
    // is converted.
    setenv("LODKIT_DRIVE_F", "/media/\xC3\xA9t\xC3\xA9", 1);
    EXPECT_EQ(Host("F:\\Bj\xF6rk\\01_\x80.mp3"), "/media/\xC3\xA9t\xC3\xA9/Bj\xC3\xB6rk/01_\xE2\x82\xAC.mp3");
    platform::HostPath host;
    ASSERT_TRUE(ToHostPath("F:\\Caf\xE9 0002 \x96 \x80uro \xFC\\02_Trk 02 \xE9\xE8.enc", &host));
    EXPECT_EQ(host.bytes(),
              "/media/\xC3\xA9t\xC3\xA9/Caf\xC3\xA9 0002 \xE2\x80\x93 \xE2\x82\xACuro \xC3\xBC/02_Trk 02 "
              "\xC3\xA9\xC3\xA8.enc");
    const std::string cyrillic = "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";  // Папка
    EXPECT_EQ(Host(("/tmp/" + cyrillic + "/x").c_str()), "/tmp/" + cyrillic + "/x");
    EXPECT_EQ(Host((cyrillic + "\\x").c_str()), cyrillic + "/x");
    // TearDown does not clear F, so it is cleared here.
    unsetenv("LODKIT_DRIVE_F");
}

TEST_F(DriveTest, UnmappedLetterNamesTheVariable) {
    std::string host = "unchanged";
    platform::Status s = ToHostPath("Q:\\x", &host);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.text().find("LODKIT_DRIVE_Q"), std::string::npos) << s.text();
    EXPECT_NE(s.text().find("Q:"), std::string::npos) << s.text();
    // On failure the output string is left untouched.
    EXPECT_EQ(host, "unchanged");
}

TEST_F(DriveTest, RefusesEmptyAndNetworkPaths) {
    std::string host;
    EXPECT_FALSE(ToHostPath("", &host).ok());
    EXPECT_FALSE(ToHostPath("\\\\server\\share\\x", &host).ok());
    // The length is given so the embedded NUL stays in the string, and it is refused with EINVAL.
    EXPECT_EQ(ToHostPath(std::string("E:\\a\0b", 6), &host).error(), EINVAL);
}

}  // namespace
