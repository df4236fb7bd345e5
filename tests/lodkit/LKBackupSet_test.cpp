// Where a set's catalogue may name its files, in the set's two grammars: below the folder "Orvo
// Server Backup" at the root of a drive, opened from the drive's root, or below such a folder in a
// host path, opened from "/" so that every folder on its way is opened too; a name of no drive and
// not from "/" lies in no set.
#include "backupset/LKBackupSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Split = bool (*)(const std::string&, std::string*, std::string*);

struct Row {
    const char* path;
    const char* root;  // null: not a path of the grammar
    const char* relative;
};

// Each row through split, its grammar; a path split reads is no path of other, the other grammar,
// and LKSplitSetPath reads every row as split does.
void Check(const std::vector<Row>& rows, Split split, Split other) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        std::string root = "untouched", relative = "untouched";
        EXPECT_EQ(split(row.path, &root, &relative), row.root != nullptr);
        if (row.root == nullptr) {
            EXPECT_EQ(root, "untouched");
            EXPECT_FALSE(LKSplitSetPath(row.path, &root, &relative));
            continue;
        }
        EXPECT_EQ(root, row.root);
        EXPECT_EQ(relative, row.relative);
        std::string otherRoot, otherRelative;
        EXPECT_FALSE(other(row.path, &otherRoot, &otherRelative));
        std::string setRoot, setRelative;
        ASSERT_TRUE(LKSplitSetPath(row.path, &setRoot, &setRelative));
        EXPECT_EQ(setRoot, row.root);
        EXPECT_EQ(setRelative, row.relative);
    }
}

TEST(LKBackupSetTest, TheDriveLetterGrammar) {
    Check(
        {
            {"E:\\Orvo Server Backup\\Abbey Road\\01_Come.enc", "E:\\",
             "Orvo Server Backup\\Abbey Road\\01_Come.enc"},
            {"F:\\Orvo Server Backup\\A\\01.enc", "F:\\", "Orvo Server Backup\\A\\01.enc"},
            {"f:\\Orvo Server Backup/A/01.enc", "f:\\", "Orvo Server Backup/A/01.enc"},
            {"E:/Orvo Server Backup/A/01.enc", "E:/", "Orvo Server Backup/A/01.enc"},
            {"E:\\Orvo Server Backup\\Backup.enc", "E:\\", "Orvo Server Backup\\Backup.enc"},
            {"E:\\Orvo Server Backup\\x\\..\\..\\up.enc", "E:\\",
             "Orvo Server Backup\\x\\..\\..\\up.enc"},  // climbs out: the opening refuses it
            {"E:\\Orvo Server Backupx\\A\\01.enc", nullptr, nullptr},
            {"E:\\Orvo Server Backup", nullptr, nullptr},
            {"E:\\Orvo Server Backup\\", nullptr, nullptr},
            {"E:\\Elsewhere\\01.enc", nullptr, nullptr},
            {"E:Orvo Server Backup\\A\\01.enc", nullptr, nullptr},  // the drive's current folder
            {"E:\\orvo server backup\\A\\01.enc", nullptr, nullptr},
            {"E:\\Data\\Orvo Server Backup\\A\\01.enc", nullptr, nullptr},
        },
        LKSplitSetDrivePath, LKSplitSetHostPath);
}

TEST(LKBackupSetTest, TheHostPathGrammar) {
    Check(
        {
            {"/media/usb1/Orvo Server Backup/A/01.enc", "/", "media/usb1/Orvo Server Backup/A/01.enc"},
            {"/media/usb2/Orvo Server Backup/A/01.enc", "/", "media/usb2/Orvo Server Backup/A/01.enc"},
            {"/Orvo Server Backup/A/01.enc", "/", "Orvo Server Backup/A/01.enc"},
            {"/x/Orvo Server Backup/Orvo Server Backup/01.enc", "/",
             "x/Orvo Server Backup/Orvo Server Backup/01.enc"},
            {"/x/../Orvo Server Backup/A/01.enc", "/",
             "x/../Orvo Server Backup/A/01.enc"},  // climbs: the opening refuses it
            {"/x/y/../Orvo Server Backup/A/01.enc", "/", "x/y/../Orvo Server Backup/A/01.enc"},
            {"/etc/hostname", nullptr, nullptr},
            {"/media/usb1/Orvo Server Backup", nullptr, nullptr},
            {"/media/usb1/Orvo Server Backup/", nullptr, nullptr},
            {"/media/usb1/Orvo Server Backup\\A", nullptr, nullptr},
            {"/media/usb1/orvo server backup/A/01.enc", nullptr, nullptr},
        },
        LKSplitSetHostPath, LKSplitSetDrivePath);
}

// A name of neither form lies in no set, whatever folders it names.
TEST(LKBackupSetTest, CatalogueFilesLieBelowABackupFolder) {
    for (const char* path : {
             "\\Orvo Server Backup\\A\\01.enc",  // no drive
             "Orvo Server Backup\\A\\01.enc",
             "Orvo Server Backup/A/01.enc",
             "./Orvo Server Backup/A/01.enc",
             "..\\Orvo Server Backup\\A\\01.enc",
             "\\\\server\\share\\Orvo Server Backup\\A\\01.enc",
             "\\\\Orvo Server Backup\\A\\01.enc",
             "",
         }) {
        SCOPED_TRACE(path);
        std::string root, relative;
        EXPECT_FALSE(LKSplitSetDrivePath(path, &root, &relative));
        EXPECT_FALSE(LKSplitSetHostPath(path, &root, &relative));
        EXPECT_FALSE(LKSplitSetPath(path, &root, &relative));
    }
}

}  // namespace
