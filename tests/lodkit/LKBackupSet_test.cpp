// Where a set's catalogue may name its files: below the folder "Orvo Server Backup" at the root of
// a drive, opened from the drive's root, or below such a folder in a host path, opened from "/" so
// that every folder on its way is opened too; a name of no drive and not from "/" lies in no set.
#include "commands/LKBackupSet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LKBackupSetTest, CatalogueFilesLieBelowABackupFolder) {
    const struct {
        const char* path;
        const char* root;  // null: in no set
        const char* relative;
    } rows[] = {
        {"E:\\Orvo Server Backup\\Abbey Road\\01_Come.enc", "E:\\",
         "Orvo Server Backup\\Abbey Road\\01_Come.enc"},
        {"F:\\Orvo Server Backup\\A\\01.enc", "F:\\", "Orvo Server Backup\\A\\01.enc"},
        {"f:\\Orvo Server Backup/A/01.enc", "f:\\", "Orvo Server Backup/A/01.enc"},
        {"E:\\Orvo Server Backup\\Backup.enc", "E:\\", "Orvo Server Backup\\Backup.enc"},
        {"E:\\Orvo Server Backup\\x\\..\\..\\up.enc", "E:\\",
         "Orvo Server Backup\\x\\..\\..\\up.enc"},  // climbs out: the opening refuses it
        {"/media/usb1/Orvo Server Backup/A/01.enc", "/", "media/usb1/Orvo Server Backup/A/01.enc"},
        {"/media/usb2/Orvo Server Backup/A/01.enc", "/", "media/usb2/Orvo Server Backup/A/01.enc"},
        {"/Orvo Server Backup/A/01.enc", "/", "Orvo Server Backup/A/01.enc"},
        {"/x/Orvo Server Backup/Orvo Server Backup/01.enc", "/",
         "x/Orvo Server Backup/Orvo Server Backup/01.enc"},
        {"/x/../Orvo Server Backup/A/01.enc", "/",
         "x/../Orvo Server Backup/A/01.enc"},  // climbs: the opening refuses it
        {"/x/y/../Orvo Server Backup/A/01.enc", "/", "x/y/../Orvo Server Backup/A/01.enc"},
        {"\\Orvo Server Backup\\A\\01.enc", nullptr, nullptr},  // no drive: in no set
        {"Orvo Server Backup\\A\\01.enc", nullptr, nullptr},
        {"Orvo Server Backup/A/01.enc", nullptr, nullptr},
        {"./Orvo Server Backup/A/01.enc", nullptr, nullptr},
        {"E:\\Orvo Server Backupx\\A\\01.enc", nullptr, nullptr},
        {"E:\\Orvo Server Backup", nullptr, nullptr},
        {"E:\\Orvo Server Backup\\", nullptr, nullptr},
        {"E:\\Elsewhere\\01.enc", nullptr, nullptr},
        {"E:Orvo Server Backup\\A\\01.enc", nullptr, nullptr},
        {"E:\\orvo server backup\\A\\01.enc", nullptr, nullptr},
        {"E:\\Data\\Orvo Server Backup\\A\\01.enc", nullptr, nullptr},
        {"..\\Orvo Server Backup\\A\\01.enc", nullptr, nullptr},
        {"/etc/hostname", nullptr, nullptr},
        {"/media/usb1/Orvo Server Backup", nullptr, nullptr},
        {"/media/usb1/Orvo Server Backup/", nullptr, nullptr},
        {"/media/usb1/Orvo Server Backup\\A", nullptr, nullptr},
        {"\\\\server\\share\\Orvo Server Backup\\A\\01.enc", nullptr, nullptr},
        {"\\\\Orvo Server Backup\\A\\01.enc", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::string root, relative;
        EXPECT_EQ(LKSplitSetPath(row.path, &root, &relative), row.root != nullptr);
        if (row.root == nullptr) continue;
        EXPECT_EQ(root, row.root);
        EXPECT_EQ(relative, row.relative);
    }
}

}  // namespace
