// An open folder: what goes through it stays in the folder it opened, whatever its path names
// later; links are neither opened as folders nor read as files, and removals are of names in it.
#include "FolderHandle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The names of the folder's entries, sorted.
std::vector<std::string> Names(const platform::FolderHandle& folder) {
    std::vector<platform::FolderEntry> entries;
    EXPECT_TRUE(folder.List(&entries));
    std::vector<std::string> names;
    for (const platform::FolderEntry& e : entries) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Listed, made, read and removed in the folder opened, after its path was given to another.
TEST(FolderHandleTest, WhatGoesThroughItStaysInTheFolderOpened) {
    TempFolder dir, other;
    fs::create_directory(dir / "work");
    TempFolder::Write(dir / "work/01_T1.mp3", "a");
    fs::create_directory(dir / "work/album");
    platform::FolderHandle parent, work;
    ASSERT_TRUE(parent.Open(dir.path()));
    ASSERT_TRUE(work.OpenIn(parent, "work"));
    EXPECT_TRUE(parent.Holds("work", work));
    EXPECT_TRUE(work.IsAt(dir / "work"));
    fs::rename(dir / "work", dir / "moved");
    fs::create_directory_symlink(other.path(), dir / "work");
    TempFolder::Write(other / "01_T1.mp3", "mine");
    EXPECT_FALSE(parent.Holds("work", work));
    EXPECT_FALSE(work.IsAt(dir / "work"));
    EXPECT_EQ(Names(work), (std::vector<std::string>{"01_T1.mp3", "album"}));
    EXPECT_EQ(Names(work), (std::vector<std::string>{"01_T1.mp3", "album"}));  // listed again from the start
    ASSERT_TRUE(work.CreateFile("marker", "text\n"));
    EXPECT_EQ(work.CreateFile("marker", "again").error(), EEXIST);
    std::string read;
    EXPECT_TRUE(work.ReadFile("marker", 3, &read));
    EXPECT_EQ(read, "tex");
    EXPECT_TRUE(work.RemoveFile("01_T1.mp3"));
    EXPECT_TRUE(work.RemoveFolder("album"));
    EXPECT_EQ(Names(work), std::vector<std::string>{"marker"});
    EXPECT_EQ(TempFolder::Read(dir / "moved/marker"), "text\n");
    EXPECT_EQ(TempFolder::Read(other / "01_T1.mp3"), "mine");
}

TEST(FolderHandleTest, LinksAndFilesOfTwoNamesAreRefused) {
    TempFolder dir;
    fs::create_directory(dir / "folder");
    fs::create_directory_symlink(dir / "folder", dir / "linked");
    TempFolder::Write(dir / "file", "a");
    fs::create_symlink(dir / "file", dir / "link");
    TempFolder::Write(dir / "twice", "b");
    ASSERT_EQ(::link((dir / "twice").c_str(), (dir / "second").c_str()), 0);
    platform::FolderHandle parent, folder;
    ASSERT_TRUE(parent.Open(dir.path()));
    EXPECT_FALSE(folder.OpenIn(parent, "linked"));
    EXPECT_FALSE(folder.OpenIn(parent, "file"));
    EXPECT_FALSE(folder.Open(dir / "linked"));
    EXPECT_TRUE(folder.OpenGiven(dir / "linked"));  // a folder the operator gave
    std::string read;
    EXPECT_TRUE(parent.ReadFile("file", 10, &read));
    EXPECT_EQ(read, "a");
    for (const char* name : {"link", "twice", "folder", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(parent.ReadFile(name, 10, &read));
        EXPECT_EQ(read, "");
    }
    EXPECT_EQ(parent.RemoveFolder("linked").error(), ENOTDIR);  // a link is no folder to remove
    EXPECT_TRUE(fs::is_symlink(dir / "linked"));
    EXPECT_EQ(parent.CreateFile("link", "x").error(), EEXIST);
    EXPECT_EQ(TempFolder::Read(dir / "file"), "a");
}

// Only a folder of this user's, open to its owner only, is private.
TEST(FolderHandleTest, IsOwnPrivateOnlyForThisUsersFolderOfMode0700) {
    const struct {
        const char* name;
        fs::perms perms;
        bool chown;  // given to another user (only root can)
        bool own;
    } rows[] = {
        {"0700", fs::perms::owner_all, false, true},
        {"0750", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, false, false},
        {"0777", fs::perms::all, false, false},
        {"another user's 0700", fs::perms::owner_all, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.chown && geteuid() != 0) continue;  // no other owner can be made
        TempFolder dir;
        fs::permissions(dir.path(), row.perms);
        if (row.chown) {
            ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
        }
        platform::FolderHandle folder;
        ASSERT_TRUE(folder.Open(dir.path()));
        EXPECT_EQ(folder.IsOwnPrivate(), row.own);
    }
}

}  // namespace
