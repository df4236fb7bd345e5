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

#include "Drive.h"
#include "FileSystem.h"
#include "PathText.h"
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

// An accented name is listed as the host holds it (UTF-8), and joined to the folder's path of
// either form, or to its host path, it names the entry itself: it is converted no second time.
TEST(FolderListTest, ANameListedNamesItsEntryInEitherForm) {
    TempFolder dir;
    const std::string album = "Caf\xC3\xA9 0002 \xE2\x80\x93 \xE2\x82\xACuro \xC3\xBC";
    const std::string track = "02_Trk 02 \xC3\xA9\xC3\xA8.mp3";
    ScopedEnv drive("LODKIT_DRIVE_T", dir.path());
    const struct {
        const char* name;
        std::string path;
    } rows[] = {{"a host path", dir.path()}, {"a drive path", "T:\\"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::create_directories(dir / album);
        TempFolder::Write(dir / album + "/" + track, "x");
        std::vector<platform::FolderEntry> albums, tracks;
        ASSERT_TRUE(platform::ListFolder(row.path, &albums));
        ASSERT_EQ(albums.size(), 1u);
        EXPECT_EQ(albums[0].name.bytes(), album);
        const std::string folder = platform::PathAppendName(row.path, albums[0].name);
        ASSERT_TRUE(platform::ListFolder(folder, &tracks));
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0].name.bytes(), track);
        EXPECT_TRUE(platform::RegularFileStatus(platform::PathAppendName(folder, tracks[0].name)));
        // And through host paths alone, to its removal.
        platform::HostPath host;
        ASSERT_TRUE(platform::ToHostPath(row.path, &host));
        std::vector<platform::FolderEntry> again;
        ASSERT_TRUE(platform::ListFolder(host / albums[0].name, &again));
        ASSERT_EQ(again.size(), 1u);
        EXPECT_TRUE(platform::DeleteFile(host / albums[0].name / again[0].name));
        EXPECT_TRUE(platform::RemoveFolder(host / albums[0].name));
        EXPECT_FALSE(TempFolder::Exists(dir / album));
    }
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
