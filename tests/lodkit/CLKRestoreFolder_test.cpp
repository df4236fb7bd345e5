// The restore's private folder: the name it takes, and what it does with the folders of its names
// that it finds (one that an ended restore left holding its marker alone goes; anything else stays,
// an empty folder without the marker too).
#include "commands/CLKRestoreFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BackupSetTools.h"
#include "ScopedTestLimits.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPlain = "Orvo Server Restore";

TEST(CLKRestoreFolderTest, OnlyFoldersItsMarkerProvesAndLeftHoldingNothingElseGo) {
    // What the marker of the folder called name holds.
    auto marker = [](const std::string& name) { return "lodkit Restore work folder " + name + "\n"; };
    const struct {
        const char* name;
        std::vector<std::string> marked;       // folders of its names there before, holding their marker
        std::vector<std::string> holding;      // such folders that also hold a file
        std::vector<std::string> empty;        // empty folders of its names, with no marker
        std::vector<std::string> foreign;      // folders of its names whose marker names another folder
        std::vector<std::string> linked;       // links of its names to a marked folder elsewhere
        std::vector<std::string> others;       // marked folders of its names of another user (root only)
        std::string taken;                     // the name the folder takes
        std::vector<std::string> left, after;  // leftovers; the drive's names once it is gone
    } rows[] = {
        {"left by killed restores", {"", "(1)", "(2)"}, {}, {}, {}, {}, {}, "", {}, {}},
        {"one that holds a file", {"", "(2)"}, {"(1)"}, {}, {}, {}, {}, "", {"(1)"}, {"(1)"}},
        {"an empty one without the marker", {"(1)"}, {}, {""}, {}, {}, {}, "(1)", {""}, {""}},
        {"a marker copied from another", {}, {}, {}, {""}, {}, {}, "(1)", {""}, {""}},
        {"a link named like one", {"(1)"}, {}, {}, {}, {""}, {}, "(1)", {}, {""}},
        {"another user's", {"(1)"}, {}, {}, {}, {}, {""}, "(1)", {""}, {""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.others.empty() && geteuid() != 0) continue;  // no other owner can be made
        TempFolder drive, elsewhere;
        auto at = [&](const std::string& suffix) { return drive / (kPlain + suffix); };
        auto make = [&](const std::string& folder, const std::string& text) {
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms::owner_all);  // as a restore makes it
            if (!text.empty()) TempFolder::Write(folder + "/" + CLKRestoreFolder::kMarker, text);
        };
        for (const std::string& name : row.marked) make(at(name), marker(kPlain + name));
        for (const std::string& name : row.holding) {
            make(at(name), marker(kPlain + name));
            TempFolder::Write(at(name) + "/01_T1.mp3", "kept");
        }
        for (const std::string& name : row.empty) make(at(name), "");
        for (const std::string& name : row.foreign) make(at(name), marker(kPlain + std::string("(7)")));
        make(elsewhere / kPlain, marker(kPlain));
        for (const std::string& name : row.linked) fs::create_directory_symlink(elsewhere / kPlain, at(name));
        for (const std::string& name : row.others) {
            make(at(name), marker(kPlain + name));
            ASSERT_EQ(lchown((at(name) + "/" + CLKRestoreFolder::kMarker).c_str(), 65534, 65534), 0);
            ASSERT_EQ(lchown(at(name).c_str(), 65534, 65534), 0);
        }
        {
            CLKRestoreFolder folder(drive.path());
            EXPECT_EQ(folder.GetPath(), at(row.taken));
            EXPECT_EQ(EntryNames(folder.GetPath()), std::vector<std::string>{CLKRestoreFolder::kMarker});
            std::vector<std::string> left;
            for (const std::string& name : row.left) left.push_back(at(name));
            EXPECT_EQ(folder.GetLeftovers(), left);
        }
        std::vector<std::string> after;
        for (const std::string& name : row.after) after.push_back(kPlain + name);
        EXPECT_EQ(EntryNames(drive.path()), after);
        for (const std::string& name : row.holding)
            EXPECT_EQ(EntryNames(at(name)),
                      (std::vector<std::string>{"01_T1.mp3", CLKRestoreFolder::kMarker}));
        for (const std::string& name : row.others)
            EXPECT_EQ(EntryNames(at(name)), std::vector<std::string>{CLKRestoreFolder::kMarker});
        for (const std::string& name : row.empty) EXPECT_EQ(EntryNames(at(name)), std::vector<std::string>{});
        EXPECT_EQ(EntryNames(elsewhere / kPlain), std::vector<std::string>{CLKRestoreFolder::kMarker});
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

// On a drive that keeps no locks (flock answers ENOLCK) a restore runs unlocked: its folder is made,
// holds its files, and goes at its end. No folder of its names there can be shown to be an ended
// restore's: one a restore left, and a running one's, stay as leftovers.
TEST(CLKRestoreFolderTest, OnADriveThatKeepsNoLocksTheRunsFolderGoesAndNoOtherIsTaken) {
    const struct {
        const char* name;
        bool left;     // a folder an ended restore left, holding its marker alone, is there
        bool running;  // a restore runs there
    } rows[] = {
        {"none there", false, false},
        {"one a restore left", true, false},
        {"a running restore's", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder drive;
        if (row.left) {
            fs::create_directory(drive / kPlain);
            fs::permissions(drive / kPlain, fs::perms::owner_all);  // as a restore makes it
            TempFolder::Write(drive / kPlain + "/" + CLKRestoreFolder::kMarker,
                              std::string("lodkit Restore work folder ") + kPlain + "\n");
        }
        ScopedTestLimits limits(drive.path(), 0, ENOLCK);
        std::unique_ptr<CLKRestoreFolder> running;
        if (row.running) running = std::make_unique<CLKRestoreFolder>(drive.path());
        const bool taken = row.left || row.running;
        {
            CLKRestoreFolder folder(drive.path());
            EXPECT_EQ(folder.GetPath(), drive / (kPlain + std::string(taken ? "(1)" : "")));
            EXPECT_EQ(folder.GetLeftovers(),
                      taken ? std::vector<std::string>{drive / kPlain} : std::vector<std::string>{});
            TempFolder::Write(folder.File("01_T1.mp3"), "placeholder");
            EXPECT_EQ(TempFolder::Read(folder.File("01_T1.mp3")), "placeholder");
        }
        EXPECT_EQ(EntryNames(drive.path()),
                  taken ? std::vector<std::string>{kPlain} : std::vector<std::string>{});
        if (taken && fs::is_directory(drive / kPlain)) {
            EXPECT_EQ(EntryNames(drive / kPlain), std::vector<std::string>{CLKRestoreFolder::kMarker});
        }
        running.reset();  // its run ends
        EXPECT_EQ(EntryNames(drive.path()),
                  row.left ? std::vector<std::string>{kPlain} : std::vector<std::string>{});
    }
}

}  // namespace
