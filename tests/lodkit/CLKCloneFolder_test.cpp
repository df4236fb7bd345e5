// The Clone's own folder below the temp folder: what it is made with, what goes with it, and which
// folders a later start removes (a killed run's) and which it leaves (everything else).
#include "commands/CLKCloneFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BackupSetTools.h"
#include "ScopedTestLimits.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

class CLKCloneFolderTest : public ::testing::Test {
  protected:
    // The folder a clone made below temp_ and left when it was killed, holding the album folder
    // album with the track file track (host names): made in a child process that ends without
    // cleaning up.
    std::string KilledClonesFolder(const std::string& album = "First",
                                   const std::string& track = "01_T1.mp3") {
        int fds[2];
        if (pipe(fds) != 0) return std::string();
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            auto* folder = new CLKCloneFolder;  // never destroyed, as in a killed run
            if (!folder->Make(temp_.path())) _exit(1);
            fs::create_directory(folder->GetPath() + "/" + album);
            TempFolder::Write(folder->GetPath() + "/" + album + "/" + track, "part");
            const std::string& path = folder->GetPath();
            if (write(fds[1], path.data(), path.size()) != static_cast<ssize_t>(path.size())) _exit(1);
            _exit(0);
        }
        close(fds[1]);
        std::string path;
        char buffer[512];
        for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
            path.append(buffer, static_cast<std::size_t>(got));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return path;
    }

    TempFolder temp_;  // the clone's temp folder
};

TEST_F(CLKCloneFolderTest, IsMadeWithItsMarkerAndGoesWithWhatTheCloneMadeInIt) {
    std::string path;
    {
        CLKCloneFolder folder;
        ASSERT_TRUE(folder.Make(temp_.path()));
        path = folder.GetPath();
        const std::string name = fs::path(path).filename();
        EXPECT_EQ(name.rfind(CLKCloneFolder::kPrefix, 0), 0u);
        EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{name});
        EXPECT_EQ(EntryNames(path), std::vector<std::string>{CLKCloneFolder::kMarker});
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
        fs::create_directory(path + "/First");
        TempFolder::Write(path + "/First/01_T1.mp3", "part");
        fs::create_directory(path + "/Second");
    }
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
}

// The album folders of a killed clone's folder, and of one whose clone ends, go with it whatever
// their names and their track files' names, as the importer made them on the host (UTF-8).
TEST_F(CLKCloneFolderTest, AlbumFoldersOfAnyNameGoWithTheirFolder) {
    const struct {
        const char* name;
        std::string album, track;  // host names
    } rows[] = {
        {"plain names", "First", "01_T1.mp3"},
        {"accented names", "Caf\xC3\xA9 0002 \xE2\x80\x93 \xE2\x82\xACuro \xC3\xBC",
         "02_Trk 02 \xC3\xA9\xC3\xA8.mp3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string killed = KilledClonesFolder(row.album, row.track);
        ASSERT_FALSE(killed.empty());
        std::vector<std::string> foreign;
        EXPECT_EQ(CLKCloneFolder::RemoveLeftovers(temp_.path(), &foreign), std::vector<std::string>{killed});
        EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
        {
            CLKCloneFolder folder;
            ASSERT_TRUE(folder.Make(temp_.path()));
            fs::create_directory(folder.GetPath() + "/" + row.album);
            TempFolder::Write(folder.GetPath() + "/" + row.album + "/" + row.track, "part");
        }
        EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
    }
}

// A temp folder that cannot hold the folder: nothing is made, and the Status says why.
TEST_F(CLKCloneFolderTest, AFolderThatCannotBeMadeLeavesNothing) {
    TempFolder::Write(temp_ / "file", "mine");
    CLKCloneFolder folder;
    const platform::Status made = folder.Make(temp_ / "file");
    EXPECT_FALSE(made);
    EXPECT_EQ(made.error(), ENOTDIR);
    EXPECT_TRUE(folder.GetPath().empty());
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{"file"});
}

// A killed clone's folder goes whole; one that runs (its lock held), and every folder whose proof
// is missing or wrong, stay as they are.
TEST_F(CLKCloneFolderTest, OnlyTheFoldersOfKilledClonesGo) {
    const std::string killed = KilledClonesFolder();
    ASSERT_FALSE(killed.empty());
    const std::string name = fs::path(killed).filename();
    CLKCloneFolder running;
    ASSERT_TRUE(running.Make(temp_.path()));
    fs::create_directory(running.GetPath() + "/Second");
    TempFolder::Write(running.GetPath() + "/Second/01_T1.mp3", "part");
    const std::string other = std::string(CLKCloneFolder::kPrefix) + "00000000000000aa";
    const std::string form = temp_ / (std::string(CLKCloneFolder::kPrefix) + "000000000000000");
    const struct {
        const char* name;
        std::string folder;  // below temp_, of the name form
        std::string marker;  // the marker's text; none when empty
    } rows[] = {
        {"no marker", form + "1", ""},
        {"a marker of another folder", form + "2", "lodkit Clone work folder " + other + "\n"},
        {"a marker cut short", form + "3", "lodkit Clone work"},
    };
    for (const auto& row : rows) {
        fs::create_directory(row.folder);
        fs::permissions(row.folder, fs::perms::owner_all);
        fs::create_directory(row.folder + "/First");
        TempFolder::Write(row.folder + "/First/01_T1.mp3", "mine");
        if (!row.marker.empty()) TempFolder::Write(row.folder + "/" + CLKCloneFolder::kMarker, row.marker);
    }
    // A copy of the killed clone's folder under another name, its marker a link to the real one.
    const std::string linked = form + "4";
    fs::create_directory(linked);
    fs::permissions(linked, fs::perms::owner_all);
    fs::create_symlink(killed + "/" + CLKCloneFolder::kMarker, linked + "/" + CLKCloneFolder::kMarker);
    // A link of the name form to a folder elsewhere that a clone killed there left.
    TempFolder elsewhere;
    fs::create_directory(elsewhere / name);
    fs::copy(killed, elsewhere / name, fs::copy_options::recursive);
    fs::create_directory_symlink(elsewhere / name,
                                 temp_ / (std::string(CLKCloneFolder::kPrefix) + "0000000000000005"));
    // An operator's folder of a title, holding a file named as a track file.
    fs::create_directory(temp_ / "First");
    TempFolder::Write(temp_ / "First/01_T1.mp3", "mine");

    std::vector<std::string> before = EntryNames(temp_.path());
    std::vector<std::string> foreign;
    EXPECT_EQ(CLKCloneFolder::RemoveLeftovers(temp_.path(), &foreign), std::vector<std::string>{killed});
    std::sort(foreign.begin(), foreign.end());
    EXPECT_EQ(foreign, (std::vector<std::string>{form + "1", form + "2", form + "3", form + "4"}));
    before.erase(std::find(before.begin(), before.end(), name));
    EXPECT_EQ(EntryNames(temp_.path()), before);
    EXPECT_EQ(EntryNames(running.GetPath() + "/Second"), std::vector<std::string>{"01_T1.mp3"});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EntryNames(row.folder + "/First"), std::vector<std::string>{"01_T1.mp3"});
    }
    EXPECT_EQ(EntryNames(elsewhere / name + "/First"), std::vector<std::string>{"01_T1.mp3"});
    EXPECT_EQ(EntryNames(temp_ / "First"), std::vector<std::string>{"01_T1.mp3"});
}

// In a killed clone's folder, only what a clone makes goes: an album folder that holds anything
// else stays, and so do the folder and its marker, to be tried again.
TEST_F(CLKCloneFolderTest, WhatAKilledCloneDidNotMakeStaysWithItsFolder) {
    const std::string killed = KilledClonesFolder();
    ASSERT_FALSE(killed.empty());
    fs::create_directory(killed + "/Second");
    TempFolder::Write(killed + "/Second/01_T1.mp3", "part");
    TempFolder::Write(killed + "/Second/notes.txt", "mine");
    std::vector<std::string> foreign;
    EXPECT_EQ(CLKCloneFolder::RemoveLeftovers(temp_.path(), &foreign), std::vector<std::string>{});
    EXPECT_EQ(foreign, std::vector<std::string>{});
    EXPECT_EQ(EntryNames(killed), (std::vector<std::string>{"Second", CLKCloneFolder::kMarker}));
    EXPECT_EQ(EntryNames(killed + "/Second"), (std::vector<std::string>{"01_T1.mp3", "notes.txt"}));
}

// The folder swapped for a link to the operator's music between its proof and its removal: what
// the link leads to stays.
TEST_F(CLKCloneFolderTest, AFolderSwappedForALinkAfterItsProofKeepsWhatTheLinkLeadsTo) {
    const std::string killed = KilledClonesFolder();
    ASSERT_FALSE(killed.empty());
    TempFolder music;
    fs::create_directory(music / "First");
    TempFolder::Write(music / "First/01_T1.mp3", "mine");
    bool swapped = false;
    CLKCloneFolder::SetBeforeRemoval([&] {
        if (std::exchange(swapped, true)) return;
        fs::rename(killed, temp_ / "moved");
        fs::create_directory_symlink(music.path(), killed);
    });
    std::vector<std::string> foreign;
    const std::vector<std::string> removed = CLKCloneFolder::RemoveLeftovers(temp_.path(), &foreign);
    CLKCloneFolder::SetBeforeRemoval(nullptr);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(removed, std::vector<std::string>{});
    EXPECT_EQ(EntryNames(music / "First"), std::vector<std::string>{"01_T1.mp3"});
    EXPECT_EQ(TempFolder::Read(music / "First/01_T1.mp3"), "mine");
    EXPECT_TRUE(fs::is_symlink(killed));
}

// A killed clone's folder that is not this user's, or that others may write to, is not the program's:
// it stays whole and is named.
TEST_F(CLKCloneFolderTest, AFolderNotOfThisUserOrModeStaysWhole) {
    const struct {
        const char* name;
        bool chown;       // given to another user (only root can)
        fs::perms perms;  // the folder's mode
    } rows[] = {
        {"another user's", true, fs::perms::owner_all},
        {"another user's, open to all", true, fs::perms::all},
        {"this user's, open to all", false, fs::perms::all},
        {"this user's, readable by its group", false, fs::perms::owner_all | fs::perms::group_read},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.chown && geteuid() != 0) continue;  // no other owner can be made
        const std::string killed = KilledClonesFolder();
        ASSERT_FALSE(killed.empty());
        if (row.chown) {
            for (const auto& entry : fs::recursive_directory_iterator(killed))
                ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
            ASSERT_EQ(lchown(killed.c_str(), 65534, 65534), 0);
        }
        fs::permissions(killed, row.perms);
        std::vector<std::string> foreign;
        EXPECT_EQ(CLKCloneFolder::RemoveLeftovers(temp_.path(), &foreign), std::vector<std::string>{});
        EXPECT_EQ(foreign, std::vector<std::string>{killed});
        EXPECT_EQ(EntryNames(killed + "/First"), std::vector<std::string>{"01_T1.mp3"});
        fs::remove_all(killed);
    }
}

// On a drive that keeps no locks (flock answers ENOLCK) a Clone runs unlocked: its folder is made
// with its marker, holds its albums, and goes at its end.
TEST_F(CLKCloneFolderTest, OnADriveThatKeepsNoLocksTheRunsFolderIsMadeAndGoesAtItsEnd) {
    ScopedTestLimits limits(temp_.path(), 0, ENOLCK);
    {
        CLKCloneFolder folder;
        const platform::Status made = folder.Make(temp_.path());
        ASSERT_TRUE(made) << made.text();
        EXPECT_EQ(EntryNames(folder.GetPath()), std::vector<std::string>{CLKCloneFolder::kMarker});
        fs::create_directory(folder.GetPath() + "/First");
        TempFolder::Write(folder.GetPath() + "/First/01_T1.mp3", "part");
        EXPECT_EQ(TempFolder::Read(folder.GetPath() + "/First/01_T1.mp3"), "part");
    }
    EXPECT_EQ(EntryNames(temp_.path()), std::vector<std::string>{});
}

// Where no lock can be taken, no folder can be shown to be a killed run's: none is taken, neither
// one a killed Clone left (made where locks were kept, or on the drive itself, unlocked) nor a
// running Clone's, and each stays whole.
TEST_F(CLKCloneFolderTest, OnADriveThatKeepsNoLocksNoFolderIsTakenForLeft) {
    enum class Maker { kKilledWithLocks, kKilledWithout, kRunning };
    const struct {
        const char* name;
        Maker maker;
    } rows[] = {
        {"a killed Clone's, made where locks were kept", Maker::kKilledWithLocks},
        {"a killed Clone's, made without locks", Maker::kKilledWithout},
        {"a running Clone's, made without locks", Maker::kRunning},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string folder;
        std::unique_ptr<CLKCloneFolder> running;
        if (row.maker == Maker::kKilledWithLocks) folder = KilledClonesFolder();
        ScopedTestLimits limits(temp_.path(), 0, ENOLCK);
        if (row.maker == Maker::kKilledWithout) folder = KilledClonesFolder();
        if (row.maker == Maker::kRunning) {
            running = std::make_unique<CLKCloneFolder>();
            ASSERT_TRUE(running->Make(temp_.path()));
            folder = running->GetPath();
            fs::create_directory(folder + "/First");
            TempFolder::Write(folder + "/First/01_T1.mp3", "part");
        }
        ASSERT_FALSE(folder.empty());
        std::vector<std::string> foreign;
        EXPECT_EQ(CLKCloneFolder::RemoveLeftovers(temp_.path(), &foreign), std::vector<std::string>{});
        EXPECT_EQ(foreign, std::vector<std::string>{});
        const bool stays = fs::is_directory(folder + "/First");
        EXPECT_TRUE(stays);
        if (stays) {
            EXPECT_EQ(EntryNames(folder), (std::vector<std::string>{"First", CLKCloneFolder::kMarker}));
            EXPECT_EQ(EntryNames(folder + "/First"), std::vector<std::string>{"01_T1.mp3"});
        }
        running.reset();
        fs::remove_all(folder);
    }
}

}  // namespace
