// A drive that keeps no modes or locks, pretended through the test limits: a private folder or
// file is made there all the same, and usable; a mode call that fails otherwise fails the making,
// and a folder just made goes again.
#include "FileSystemLimits.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "File.h"
#include "FileSystem.h"
#include "FolderLock.h"
#include "ScopedTestLimits.h"
#include "TempFolder.h"

namespace {

using platform::File;
using platform::Status;

// What a mode call answers: the errors of a drive that keeps no modes, on which the making goes on,
// and a failing drive's, on which it fails.
const struct {
    const char* name;
    int error;
    bool goesOn;
} kModeAnswers[] = {
    {"ENOSYS", ENOSYS, true},
    {"ENOTSUP", ENOTSUP, true},
    {"EOPNOTSUPP", EOPNOTSUPP, true},
    {"EIO", EIO, false},
};

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(FileSystemLimitsTest, APrivateFolderIsMadeWhereModesAreNotKeptAndGoesOnAFailure) {
    for (const auto& row : kModeAnswers) {
        SCOPED_TRACE(row.name);
        TempFolder dir;
        const std::string folder = dir / "folder";
        Status s;
        {
            ScopedTestLimits limits(dir.path(), row.error, 0);
            s = platform::CreatePrivateFolder(folder);
        }
        EXPECT_EQ(s.ok(), row.goesOn) << s.text();
        if (!row.goesOn) {
            EXPECT_EQ(s.error(), row.error);
            EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // the folder made went again
            continue;
        }
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        File file;
        ASSERT_TRUE(file.Create(folder + "/track"));
        size_t put = 0;
        EXPECT_TRUE(file.Write("bytes", 5, &put));
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(TempFolder::Read(folder + "/track"), "bytes");
    }
}

// The mode of a file there already stays as it was (the call was refused); a failing drive's
// file keeps what it holds.
TEST(FileSystemLimitsTest, APrivateFileIsMadeWhereModesAreNotKept) {
    for (const auto& row : kModeAnswers) {
        SCOPED_TRACE(row.name);
        TempFolder dir;
        TempFolder::Write(dir / "old", "stored");
        ASSERT_EQ(::chmod((dir / "old").c_str(), 0644), 0);
        for (const char* name : {"new", "old"}) {
            SCOPED_TRACE(name);
            ScopedTestLimits limits(dir.path(), row.error, 0);
            File file;
            const Status s = file.CreatePrivate(dir / name);
            EXPECT_EQ(s.ok(), row.goesOn) << s.text();
            EXPECT_EQ(file.IsOpen(), row.goesOn);
            if (!row.goesOn) {
                EXPECT_EQ(s.error(), row.error);
                continue;
            }
            size_t put = 0;
            EXPECT_TRUE(file.Write("bytes", 5, &put));
            EXPECT_TRUE(file.Close());
            EXPECT_EQ(TempFolder::Read(dir / name), "bytes");
        }
        EXPECT_EQ(ModeOf(dir / "old"), 0644u);
        if (!row.goesOn) {
            EXPECT_EQ(TempFolder::Read(dir / "old"), "stored");
        }
    }
}

TEST(FileSystemLimitsTest, AFileWithoutANameIsMadeWhereModesAreNotKept) {
    const struct {
        const char* name;
        Status (File::*create)(const std::string&);
    } makings[] = {
        {"without a name", &File::CreateNameless},
        {"named and unlinked", &File::CreateUnlinked},
    };
    for (const auto& making : makings) {
        for (const auto& row : kModeAnswers) {
            SCOPED_TRACE(std::string(making.name) + ", " + row.name);
            TempFolder dir;
            ScopedTestLimits limits(dir.path(), row.error, 0);
            File file;
            const Status s = (file.*making.create)(dir.path());
            EXPECT_EQ(s.ok(), row.goesOn) << s.text();
            EXPECT_EQ(file.IsOpen(), row.goesOn);
            if (!row.goesOn) {
                EXPECT_EQ(s.error(), row.error);
            } else {
                TempFolder::Write(file.OpenedPath(), "plain bytes");
                char buffer[16];
                size_t got = 0;
                ASSERT_TRUE(file.Read(buffer, sizeof buffer, &got));
                EXPECT_EQ(std::string(buffer, got), "plain bytes");
            }
            EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
        }
    }
}

// The limits hold at and below their folder, or everywhere, and nowhere once cleared.
TEST(FileSystemLimitsTest, TheLimitsHoldBelowTheirFolderOnly) {
    TempFolder limited, other;
    const struct {
        const char* name;
        std::string folder;  // the limits' folder; none when empty
        bool everywhere;
        bool refused;  // whether calls in limited are refused
    } rows[] = {
        {"below the folder", limited.path(), false, true},
        {"below another folder", other.path(), false, false},
        {"everywhere", "", true, true},
        {"cleared", "", false, false},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name = "folder" + std::to_string(n++);
        std::unique_ptr<ScopedTestLimits> limits;
        if (!row.folder.empty() || row.everywhere)
            limits = std::make_unique<ScopedTestLimits>(row.folder, EIO, ENOLCK);
        EXPECT_EQ(platform::CreatePrivateFolder(limited / name).error(), row.refused ? EIO : 0);
        platform::FolderLock lock;
        EXPECT_EQ(lock.TryLock(limited.path()).error(), row.refused ? ENOLCK : 0);
    }
}

}  // namespace
