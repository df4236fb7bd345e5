// The restore's private folder: the name it takes, and what it does with the folders of its names
// that it finds (an empty one left by a restore that ended goes; anything else stays).
#include "commands/CLKRestoreFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BackupSetTools.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPlain = "Orvo Server Restore";

TEST(CLKRestoreFolderTest, EmptyFoldersOfItsNamesGoAndAnythingElseStays) {
    const struct {
        const char* name;
        std::vector<std::string> empty, holding;  // folders of its names there before
        std::vector<std::string> linked;          // links of its names to an empty folder elsewhere
        std::string taken;                        // the name the folder takes
        std::vector<std::string> left, after;     // leftovers; the drive's names once it is gone
    } rows[] = {
        {"empty ones of killed restores", {"", "(1)", "(2)"}, {}, {}, "", {}, {}},
        {"one that holds a file", {"", "(2)"}, {"(1)"}, {}, "", {"(1)"}, {"(1)"}},
        {"a link named like one", {"(1)"}, {}, {""}, "(1)", {}, {""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder drive, elsewhere;
        auto at = [&](const std::string& suffix) { return drive / (kPlain + suffix); };
        for (const std::string& name : row.empty) fs::create_directory(at(name));
        for (const std::string& name : row.holding) {
            fs::create_directory(at(name));
            TempFolder::Write(at(name) + "/01_T1.mp3", "kept");
        }
        for (const std::string& name : row.linked) fs::create_directory_symlink(elsewhere.path(), at(name));
        {
            CLKRestoreFolder folder(drive.path());
            EXPECT_EQ(folder.GetPath(), at(row.taken));
            std::vector<std::string> left;
            for (const std::string& name : row.left) left.push_back(at(name));
            EXPECT_EQ(folder.GetLeftovers(), left);
        }
        std::vector<std::string> after;
        for (const std::string& name : row.after) after.push_back(kPlain + name);
        EXPECT_EQ(EntryNames(drive.path()), after);
        for (const std::string& name : row.holding)
            EXPECT_EQ(EntryNames(at(name)), std::vector<std::string>{"01_T1.mp3"});
        EXPECT_TRUE(fs::is_directory(elsewhere.path()));
    }
}

// The folder of a restore that runs stays, also when it holds nothing by name yet.
TEST(CLKRestoreFolderTest, ARunningRestoresFolderStays) {
    TempFolder drive;
    auto running = std::make_unique<CLKRestoreFolder>(drive.path());
    ASSERT_EQ(running->GetPath(), drive / kPlain);
    {
        CLKRestoreFolder second(drive.path());
        EXPECT_EQ(second.GetPath(), drive / (std::string(kPlain) + "(1)"));
        EXPECT_EQ(second.GetLeftovers(), std::vector<std::string>{drive / kPlain});
    }
    EXPECT_EQ(EntryNames(drive.path()), std::vector<std::string>{kPlain});
    running.reset();
    EXPECT_EQ(EntryNames(drive.path()), std::vector<std::string>{});
}

}  // namespace
