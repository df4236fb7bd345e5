// Where a set's catalogue may name its files, in the set's two grammars: below the folder "Orvo
// Server Backup" at the root of a drive, opened from the drive's root, or below such a folder in a
// host path, opened from "/" so that every folder on its way is opened too; a name of no drive and
// not from "/" lies in no set.
#include "backupset/LKBackupSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScopedEnv.h"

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

// A file's host root is the folder holding its set's folder, as Backup writes one below a host
// path; a path of another shape has none, and neither has one whose root climbs or doubles a '/'.
TEST(LKBackupSetTest, AFilesHostRoot) {
    const struct {
        const char* path;
        const char* root;  // null: none
    } rows[] = {
        {"/x/u1/Orvo Server Backup/Abbey Road/01_Come.enc", "/x/u1"},
        {"/Orvo Server Backup/A/01.enc", ""},
        {"/m/Orvo Server Backup/Orvo Server Backup/A/01.enc", "/m/Orvo Server Backup"},
        {"/x/Orvo Server Backup/Orvo Server Backup/01.enc", "/x"},
        {"/x/u1/Orvo Server Backup/01.enc", nullptr},  // not in an album's folder
        {"/x/u1/Orvo Server Backup/A/B/01.enc", nullptr},
        {"/x/u1/Orvo Server Backup/A/", nullptr},
        {"/x/u1/Orvo Server Backup//01.enc", nullptr},
        {"/x/u1/Orvo Server Backup/../01.enc", nullptr},
        {"/x/u1/Orvo Server Backup/A/..", nullptr},
        {"/x/../u1/Orvo Server Backup/A/01.enc", nullptr},
        {"/x/./u1/Orvo Server Backup/A/01.enc", nullptr},
        {"//u1/Orvo Server Backup/A/01.enc", nullptr},
        {"/x/u1/orvo server backup/A/01.enc", nullptr},
        {"E:\\Orvo Server Backup\\A\\01.enc", nullptr},
        {"x/u1/Orvo Server Backup/A/01.enc", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::string root = "untouched";
        EXPECT_EQ(LKSetHostRoot(row.path, &root), row.root != nullptr);
        EXPECT_EQ(root, row.root != nullptr ? row.root : "untouched");
    }
}

// The album "Café 0002 – €uro ü" and its file "02_Trk 02 éè.enc", as the host holds them (UTF-8) and
// as a drive path's program text (Windows-1252).
const std::string kHostAlbum = "Caf\xC3\xA9 0002 \xE2\x80\x93 \xE2\x82\xACuro \xC3\xBC";
const std::string kHostFile = "02_Trk 02 \xC3\xA9\xC3\xA8.enc";
const std::string kTextAlbum = "Caf\xE9 0002 \x96 \x80uro \xFC";
const std::string kTextFile = "02_Trk 02 \xE9\xE8.enc";

// A moved set's files of one host root are named below the folder it is now in, of either form, by
// the names the host holds (below a drive letter their program text, or where none gives them, the
// host path the letter maps to); every other name stays as it is.
TEST(LKBackupSetTest, AMovedSetsFilesLieBelowItsNewFolder) {
    ScopedEnv drive("LODKIT_DRIVE_E", "/media/e");
    const struct {
        const char* name;
        std::string path;
        const char* from;
        const char* folder;
        std::string moved;
    } rows[] = {
        {"to another host path", "/x/u1/Orvo Server Backup/A/01.enc", "/x/u1",
         "/media/me/STICK/Orvo Server Backup", "/media/me/STICK/Orvo Server Backup/A/01.enc"},
        {"to a drive letter", "/x/u1/Orvo Server Backup/A/01.enc", "/x/u1", "E:\\Orvo Server Backup",
         "E:\\Orvo Server Backup\\A\\01.enc"},
        {"from the host's root", "/Orvo Server Backup/A/01.enc", "", "/y/Orvo Server Backup",
         "/y/Orvo Server Backup/A/01.enc"},
        {"a backslash stays in its name on a host path", "/x/u1/Orvo Server Backup/A\\B/01.enc", "/x/u1",
         "/y/Orvo Server Backup", "/y/Orvo Server Backup/A\\B/01.enc"},
        {"unmoved", "/x/u1/Orvo Server Backup/A/01.enc", "/x/u1", "/x/u1/Orvo Server Backup",
         "/x/u1/Orvo Server Backup/A/01.enc"},
        {"another host root", "/x/u2/Orvo Server Backup/A/01.enc", "/x/u1", "/y/Orvo Server Backup",
         "/x/u2/Orvo Server Backup/A/01.enc"},
        {"a root that only begins so", "/x/u10/Orvo Server Backup/A/01.enc", "/x/u1", "/y/Orvo Server Backup",
         "/x/u10/Orvo Server Backup/A/01.enc"},
        {"a climbing name", "/x/u1/Orvo Server Backup/../01.enc", "/x/u1", "/y/Orvo Server Backup",
         "/x/u1/Orvo Server Backup/../01.enc"},
        {"a drive letter's name", "E:\\Orvo Server Backup\\A\\01.enc", "/x/u1", "/y/Orvo Server Backup",
         "E:\\Orvo Server Backup\\A\\01.enc"},
        {"accented names to another host path", "/x/u1/Orvo Server Backup/" + kHostAlbum + "/" + kHostFile,
         "/x/u1", "/y/Orvo Server Backup", "/y/Orvo Server Backup/" + kHostAlbum + "/" + kHostFile},
        {"accented names to a drive letter", "/x/u1/Orvo Server Backup/" + kHostAlbum + "/" + kHostFile,
         "/x/u1", "E:\\Orvo Server Backup", "E:\\Orvo Server Backup\\" + kTextAlbum + "\\" + kTextFile},
        {"a name Windows-1252 cannot hold, to a drive letter",
         "/x/u1/Orvo Server Backup/\xD0\x9F/" + kHostFile, "/x/u1", "E:\\Orvo Server Backup",
         "/media/e/Orvo Server Backup/\xD0\x9F/" + kHostFile},
        {"a backslash in a host name, to a drive letter", "/x/u1/Orvo Server Backup/A\\B/01.enc", "/x/u1",
         "E:\\Orvo Server Backup", "/media/e/Orvo Server Backup/A\\B/01.enc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LKMovedSetPath(row.path, row.from, row.folder), row.moved);
    }
}

}  // namespace
