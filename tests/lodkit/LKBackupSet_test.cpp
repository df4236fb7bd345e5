// Where a set's catalogue may name its files: below the backup folder of a drive, or below the set's
// own backup folder when that is a host path.
#include "LKBackupSet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LKBackupSetTest, CatalogueFilesLieInABackupFolder) {
    const struct {
        const char* path;
        const char* setFolder;
        const char* folder;  // null: not in a backup folder
        const char* relative;
    } rows[] = {
        {"E:\\Orvo Server Backup\\Abbey Road\\01_Come.enc", "E:\\Orvo Server Backup",
         "E:\\Orvo Server Backup", "Abbey Road\\01_Come.enc"},
        {"F:\\Orvo Server Backup\\A\\01.enc", "E:\\Orvo Server Backup", "F:\\Orvo Server Backup",
         "A\\01.enc"},
        {"f:\\Orvo Server Backup/A/01.enc", "E:\\Orvo Server Backup", "f:\\Orvo Server Backup", "A/01.enc"},
        {"E:\\Orvo Server Backup\\x\\..\\..\\up.enc", "E:\\Orvo Server Backup", "E:\\Orvo Server Backup",
         "x\\..\\..\\up.enc"},  // climbs out: the opening refuses it
        {"/media/usb1/Orvo Server Backup/A/01.enc", "/media/usb1/Orvo Server Backup",
         "/media/usb1/Orvo Server Backup", "A/01.enc"},
        {"E:\\Orvo Server Backupx\\A\\01.enc", "E:\\Orvo Server Backup", nullptr, nullptr},
        {"E:\\Orvo Server Backup", "E:\\Orvo Server Backup", nullptr, nullptr},
        {"E:\\Orvo Server Backup\\", "E:\\Orvo Server Backup", nullptr, nullptr},
        {"E:\\Elsewhere\\01.enc", "E:\\Orvo Server Backup", nullptr, nullptr},
        {"E:Orvo Server Backup\\A\\01.enc", "E:\\Orvo Server Backup", nullptr, nullptr},
        {"E:\\orvo server backup\\A\\01.enc", "E:\\Orvo Server Backup", nullptr, nullptr},
        {"E:\\Data\\Orvo Server Backup\\A\\01.enc", "E:\\Orvo Server Backup", nullptr, nullptr},
        {"/etc/hostname", "E:\\Orvo Server Backup", nullptr, nullptr},
        {"/media/usb2/Orvo Server Backup/A/01.enc", "/media/usb1/Orvo Server Backup", nullptr, nullptr},
        {"/media/usb1/Orvo Server Backup\\A", "/media/usb1/Orvo Server Backup", nullptr, nullptr},
        {"\\\\server\\share\\Orvo Server Backup\\A\\01.enc", "E:\\Orvo Server Backup", nullptr, nullptr},
        {"", "E:\\Orvo Server Backup", nullptr, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::string folder, relative;
        EXPECT_EQ(LKSplitSetPath(row.path, row.setFolder, &folder, &relative), row.folder != nullptr);
        if (row.folder == nullptr) continue;
        EXPECT_EQ(folder, row.folder);
        EXPECT_EQ(relative, row.relative);
    }
}

}  // namespace
