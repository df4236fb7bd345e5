// A folder's entries, each told by what it is itself, through a drive letter and a host path; a
// link is never followed, to the folder or from an entry.
#include "FolderList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ScopedEnv.h"
#include "TempFolder.h"

namespace {

using Kind = platform::FolderEntry::Kind;

// The entries of path as (name, kind), sorted by name.
std::vector<std::pair<std::string, Kind>> Listed(const std::string& path, platform::Status* status) {
    std::vector<platform::FolderEntry> entries;
    *status = platform::ListFolder(path, &entries);
    std::vector<std::pair<std::string, Kind>> out;
    for (const platform::FolderEntry& e : entries) out.emplace_back(e.name, e.kind);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FolderListTest, EachEntryIsToldByWhatItIsItself) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "album");
    TempFolder::Write(dir / "album/01_T1.mp3", "a");
    TempFolder::Write(dir / "album/twice", "b");
    ASSERT_EQ(::link((dir / "album/twice").c_str(), (dir / "second").c_str()), 0);
    std::filesystem::create_directory(dir / "album/inner");
    std::filesystem::create_symlink(dir / "album/01_T1.mp3", dir / "album/link");
    const std::vector<std::pair<std::string, Kind>> expected = {{"01_T1.mp3", Kind::kFile},
                                                                {"inner", Kind::kFolder},
                                                                {"link", Kind::kOther},
                                                                {"twice", Kind::kOther}};
    platform::Status s;
    EXPECT_EQ(Listed(dir / "album", &s), expected);
    EXPECT_TRUE(s.ok()) << s.text();
    ScopedEnv drive("LODKIT_DRIVE_T", dir.path());
    EXPECT_EQ(Listed("T:\\album", &s), expected);
    EXPECT_TRUE(s.ok()) << s.text();
}

TEST(FolderListTest, AFolderReachedThroughALinkOrNotThereIsRefused) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "album");
    TempFolder::Write(dir / "album/01_T1.mp3", "a");
    std::filesystem::create_directory_symlink(dir / "album", dir / "linked");
    TempFolder::Write(dir / "file", "c");
    const struct {
        const char* name;
        std::string path;
        int error;
    } rows[] = {
        {"a link to a folder", dir / "linked", ENOTDIR},
        {"a file", dir / "file", ENOTDIR},
        {"nothing", dir / "missing", ENOENT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform::Status s;
        EXPECT_TRUE(Listed(row.path, &s).empty());
        EXPECT_EQ(s.error(), row.error);
    }
}

}  // namespace
