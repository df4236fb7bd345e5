// The Backup command against simulated source servers: the backup folders of drive texts, the
// usable space of drives, a backup over two drives with its catalogue and folder list, the stops
// before copying (no source, an existing set, not enough space), running out of space, a failed
// album left out of the catalogue, an abort, and a backup folder that is a host path.
#include "commands/CLKBackup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BackupFixture.h"
#include "NonLatin.h"
#include "PathText.h"
#include "SocketTimeout.h"
#include "backupset/LKBackupSet.h"
#include "connection/CBrowser.h"
#include "engines/CLKImporterException.h"

namespace {

constexpr uint64_t kReserve = CLKBackup::kReserve;

// An engine sink that records where output was started, and reports the user's abort once the
// encryption of a given number of files has ended.
class BackupSink : public EngineSink {
  public:
    void Start(const char* folder) override { started.push_back(folder != nullptr ? folder : "<current>"); }
    void Progress(const std::string& label, int percent) override {
        EngineSink::Progress(label, percent);
        if (label == "Encrypting " && percent == 101 && ++encrypted == abortAfterEncrypted) aborted = true;
    }
    std::vector<std::string> started;
    int encrypted = 0;
    int abortAfterEncrypted = -1;
};

class CLKBackupTest : public BackupTest {
  protected:
    // Starts the source serving lib, or fails the test.
    void Serve(orvosim::SimLibrary lib) {
        lib_ = lib;
        source_ = Start(std::move(lib));
        ASSERT_NE(source_, nullptr);
    }
    // Backs the source up to drives.
    void Run(const std::vector<std::string>& drives) {
        backup_.SetSource(source_->options().address);
        backup_.SetDrives(drives);
        backup_.Run();
    }
    // Backs the source up to drives with a backup of its own that reports to sink.
    void RunWith(BackupSink& sink, const std::vector<std::string>& drives) {
        CLKBackup backup(sink);
        backup.SetSource(source_->options().address);
        backup.SetDrives(drives);
        backup.Run();
    }
    std::string Serial() const { return lib_.serialNumber; }
    static std::string FolderOn(char letter) { return std::string(1, letter) + ":\\Orvo Server Backup"; }
    static std::string CatalogueOn(char letter) { return FolderOn(letter) + "\\Backup.enc"; }

    // Expects the catalogue at path to list exactly the albums titled titles, in order, with IDs
    // from 0, and every track's backed-up file to hold the source's bytes, encrypted.
    void ExpectCatalogue(const std::string& path, const std::vector<std::string>& titles) {
        const CAlbumList albums = ReadCatalogue(path, Serial());
        ASSERT_EQ(albums.size(), titles.size());
        for (size_t i = 0; i < albums.size(); ++i) {
            SCOPED_TRACE(titles[i]);
            EXPECT_EQ(albums[i].GetTitle(), titles[i]);
            EXPECT_EQ(albums[i].GetID(), i);
            const orvosim::SimAlbum* served = Titled(lib_, titles[i]);
            ASSERT_NE(served, nullptr);
            EXPECT_EQ(albums[i].GetCDDBID(), served->cddbId);
            EXPECT_EQ(albums[i].GetArtist(), served->artist);
            EXPECT_EQ(albums[i].GetGenre(), served->genre);
            EXPECT_EQ(albums[i].GetSubGenre(), served->subGenre);
            ASSERT_EQ(albums[i].GetTracks().size(), served->tracks.size());
            for (size_t j = 0; j < served->tracks.size(); ++j) {
                const CTrack& track = albums[i].GetTracks()[j];
                EXPECT_EQ(track.GetName(), served->tracks[j].name);
                EXPECT_EQ(CBrowser::FormatOfType(track.GetType()), served->tracks[j].format);
                EXPECT_EQ(static_cast<uint32_t>(track.GetLength()), served->tracks[j].lengthSeconds);
                EXPECT_TRUE(track.GetHasMedia());
                EXPECT_EQ(Decrypted(track.GetMedia().GetFileName(), Serial()), served->tracks[j].media);
            }
        }
    }

    BackupSink sink_;
    CLKBackup backup_{sink_};
    orvosim::SimServer* source_ = nullptr;
    orvosim::SimLibrary lib_;  // what the source serves
};

// A drive letter's folder is at its root; a host path, or a path without a drive letter, is the
// folder the system reaches it by, so that the set's names hold no link, "." or "..".
TEST(LKBackupSetTest, BackupFolderOfADriveText) {
    TempFolder dir;
    const std::string real = std::filesystem::canonical(dir.path()).string();
    std::filesystem::create_directories(real + "/usb/x");
    std::filesystem::create_directory_symlink(real + "/usb", real + "/link");
    std::string cwd;
    ASSERT_TRUE(platform::CurrentFolder(&cwd));
    const struct {
        std::string drive;
        std::string folder;
    } rows[] = {
        {"D", "D:\\Orvo Server Backup"},
        {"D:", "D:\\Orvo Server Backup"},
        {"D:\\", "D:\\Orvo Server Backup"},
        {"D:\\Data\\Music", "D:\\Orvo Server Backup"},
        {"e:\\x", "e:\\Orvo Server Backup"},
        {"/media/no such drive", "/media/no such drive/Orvo Server Backup"},  // as it is: nothing there
        {"/media/no such drive/", "/media/no such drive/Orvo Server Backup"},
        {real + "/usb", real + "/usb/Orvo Server Backup"},
        {real + "/link", real + "/usb/Orvo Server Backup"},
        {real + "/usb/x/..", real + "/usb/Orvo Server Backup"},
        {real + "//usb/", real + "/usb/Orvo Server Backup"},
        {"/", "/Orvo Server Backup"},
        {"\\", "/Orvo Server Backup"},
        {".", std::filesystem::canonical(cwd).string() + "/Orvo Server Backup"},
        {"work\\tmp", std::filesystem::canonical(cwd).string() + "/Orvo Server Backup"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.drive);
        EXPECT_EQ(LKBackupFolder(row.drive), row.folder);
    }
}

TEST_F(CLKBackupTest, UsableSpaceKeeps800MiBOfTheDrivesRoot) {
    const struct {
        const char* name;
        uint64_t free;
        bool readable;
        unsigned index;
        uint64_t usable;
    } rows[] = {
        {"no more than the reserve", kReserve, true, 0, 0},
        {"one byte more", kReserve + 1, true, 0, 1},
        {"nothing free", 0, true, 0, 0},
        {"free space unreadable", kReserve * 2, false, 0, 0},
        {"the second drive", kReserve + 5000, true, 1, 5000},
        {"no such drive", kReserve * 2, true, 2, 0},
    };
    backup_.SetDrives({"E:\\Data\\More", "/media/usb1"});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> asked;
        platform::SetFreeSpaceFunction([&](const std::string& path, uint64_t* bytes) {
            asked.push_back(path);
            *bytes = row.free;
            return row.readable ? platform::Status() : platform::Status(EIO, "gone");
        });
        EXPECT_EQ(backup_.GetUsableSpace(row.index), row.usable);
        const std::vector<std::string> roots = {"E:\\", "/media/usb1"};
        EXPECT_EQ(asked,
                  row.index < 2 ? std::vector<std::string>{roots[row.index]} : std::vector<std::string>{});
    }
}

// Three albums of two 16000-byte tracks, each estimated at 16000 bytes: an album needs 48000 bytes
// and takes 32000. Drive E has room for one album, so the second and third go to drive F.
TEST_F(CLKBackupTest, BacksUpOverTwoDrivesInOrder) {
    Serve(SmallLibrary(3, 2, 16000));
    SetDriveSize('E', kReserve + 60000);
    Run({"E", "F:\\Anything"});

    EXPECT_EQ(sink_.started, std::vector<std::string>{FolderOn('E')});
    EXPECT_TRUE(sink_.errors.empty()) << sink_.errors.front();
    const std::string address = source_->options().address;
    const std::vector<std::string> expected = {
        "I Backup: Starting backup for " + address + ".",
        "I Backup: Album 1 of 3 'Album 1'.",
        "I Backup: Album 2 of 3 'Album 2'.",
        "I Backup: Album 3 of 3 'Album 3'.",
        "I Backup: The following folders were used during backup.\r\n\tE:\\Orvo Server Backup\r\n\t"
        "F:\\Orvo Server Backup",
        "I Backup: The serial number used is shown below.\r\nPlease keep a note of this.\r\n It may be "
        "required for restore purposes.\r\n\r\nSIM00000001",
    };
    std::vector<std::string> own = sink_.Lines("I Backup:");
    EXPECT_EQ(own, expected);
    EXPECT_LT(sink_.Find("H SIM00000001"),
              sink_.Find("I Importer: Connected to Orvo Server : Serial Number - SIM00000001."));
    EXPECT_EQ(sink_.lines.back(), expected.back());

    ExpectCatalogue(CatalogueOn('E'), {"Album 1", "Album 2", "Album 3"});
    const CAlbumList albums = ReadCatalogue(CatalogueOn('E'), Serial());
    EXPECT_EQ(albums[0].GetTracks()[1].GetMedia().GetFileName(),
              "E:\\Orvo Server Backup\\Album 1\\02_T2.enc");
    EXPECT_EQ(albums[1].GetTracks()[0].GetMedia().GetFileName(),
              "F:\\Orvo Server Backup\\Album 2\\01_T1.enc");
    EXPECT_EQ(albums[2].GetTracks()[0].GetMedia().GetFileName(),
              "F:\\Orvo Server Backup\\Album 3\\01_T1.enc");
    // The first folder holds the catalogue and the first album, and no plain or side file.
    EXPECT_EQ(EntryNames(Host('E') + "/Orvo Server Backup"),
              (std::vector<std::string>{"Album 1", "Backup.enc"}));
}

TEST_F(CLKBackupTest, NoSourceOrNoDrivesIsAnError) {
    const struct {
        const char* name;
        std::string source;
        std::vector<std::string> drives;
    } rows[] = {{"no source", "", {"E"}}, {"no drives", "127.0.6.1", {}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BackupSink sink;
        CLKBackup backup(sink);
        backup.SetSource(row.source);
        backup.SetDrives(row.drives);
        backup.Run();
        EXPECT_EQ(sink.lines, std::vector<std::string>{"E Backup Error: No source or backup drives have been "
                                                       "specified. Backup is aborted."});
        EXPECT_TRUE(sink.started.empty());
    }
}

TEST_F(CLKBackupTest, AnExistingSetStopsTheBackupBeforeTheServerIsAsked) {
    Serve(SmallLibrary(1, 1, 100));
    std::filesystem::create_directory(Host('E') + "/Orvo Server Backup");
    TempFolder::Write(Host('E') + "/Orvo Server Backup/Backup.enc", "an earlier set");
    Run({"E:"});
    EXPECT_EQ(sink_.started, std::vector<std::string>{FolderOn('E')});  // the log is there already
    EXPECT_EQ(sink_.lines, std::vector<std::string>{"E Backup Error: The backup file E:\\Orvo Server "
                                                    "Backup\\Backup.enc already exists. Please move or "
                                                    "delete all previous backup files."});
    EXPECT_TRUE(source_->transcript().empty());
    EXPECT_EQ(TempFolder::Read(Host('E') + "/Orvo Server Backup/Backup.enc"), "an earlier set");
}

// Two albums of two tracks, each estimated at 100 s x 16000 bytes: totals of 3200000 bytes.
TEST_F(CLKBackupTest, NotEnoughSpaceForThePlanStopsBeforeCopying) {
    const struct {
        const char* name;
        uint64_t e, f;
        const char* error;
    } rows[] = {
        {"the second album fits nowhere", kReserve + 5000000, kReserve + 3000000,
         "Backup: There is not enough free space on the drives. Another 3 Mb is required."},
        {"no album fits", kReserve + 4799999, kReserve + 4799999,
         "Backup: There is not enough free space on the drives. Another 6 Mb is required."},
    };
    Serve(SmallLibrary(2, 2, 100, 100));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetDriveSize('E', row.e);
        SetDriveSize('F', row.f);
        BackupSink sink;
        RunWith(sink, {"E", "F"});
        EXPECT_EQ(sink.errors, std::vector<std::string>{row.error});
        EXPECT_TRUE(sink.Lines("I Backup: Album").empty());
        EXPECT_EQ(Count(*source_, "TrackFileRequest"), 0);
        EXPECT_FALSE(TempFolder::Exists(Host('E') + "/Orvo Server Backup/Backup.enc"));
    }
}

// The plan goes by the estimates (16000 bytes a track); the files are larger (40000 bytes), so the
// second album finds no room when it comes to be copied.
TEST_F(CLKBackupTest, RunningOutOfSpaceWhileCopyingEndsTheBackup) {
    Serve(SmallLibrary(2, 2, 40000));
    SetDriveSize('E', kReserve + 100000);
    Run({"E"});
    EXPECT_EQ(sink_.errors, std::vector<std::string>{"Backup Error: Run out of disk space during backup."});
    EXPECT_EQ(sink_.Lines("I Backup: Album"), std::vector<std::string>{"I Backup: Album 1 of 2 'Album 1'."});
    EXPECT_EQ(sink_.lines.back(), "E Backup Error: Run out of disk space during backup.");  // no folder list
    ExpectCatalogue(CatalogueOn('E'), {"Album 1"});
}

// A drive whose free space cannot be read counts as full, and the space errors name it and say
// why: for a drive letter that no variable maps, the variable to set. Before copying (the plan
// needs the second drive) and while copying (the files are larger than estimated).
TEST_F(CLKBackupTest, ASpaceErrorNamesTheDrivesWhoseSpaceCannotBeRead) {
    ::unsetenv("LODKIT_DRIVE_Q");
    const std::string unmapped =
        "\r\n\tQ:\\Orvo Server Backup: The drive Q: is not mapped to a folder. Set LODKIT_DRIVE_Q to the "
        "folder that stands for it.";
    const struct {
        const char* name;
        uint32_t bytes, seconds;  // of each track, estimated at 16000 bytes a second
        uint64_t e;
        std::string error;
    } rows[] = {
        {"the plan", 100, 100, kReserve + 4000000,
         "Backup: There is not enough free space on the drives. Another 6 Mb is required." + unmapped},
        {"the copy", 40000, 1, kReserve + 100000,
         "Backup Error: Run out of disk space during backup." + unmapped},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Serve(SmallLibrary(2, 2, row.bytes, row.seconds));
        SetDriveSize('E', row.e);
        BackupSink sink;
        RunWith(sink, {"E", "Q"});
        EXPECT_EQ(sink.errors, std::vector<std::string>{row.error});
        source_->stop();
        std::filesystem::remove_all(Host('E') + "/Orvo Server Backup");
    }
}

// While a track is downloaded and encrypted, the set holds no plain file by name: the download goes
// into a file with no name in the album folder, encrypted from there into its ".enc".
TEST_F(CLKBackupTest, WhatIsDownloadedHasNoNameInTheSet) {
    class NamesSink : public BackupSink {
      public:
        explicit NamesSink(std::string set) : set_(std::move(set)) {}
        void Progress(const std::string& label, int percent) override {
            BackupSink::Progress(label, percent);
            ++calls;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(set_)) {
                const std::string name = entry.path().filename().string();
                if (entry.is_regular_file() && platform::PathFindExtension(name) != ".enc" &&
                    name != "Backup.enc.new")
                    plain.push_back(name);
            }
        }
        int calls = 0;
        std::vector<std::string> plain;  // the files with other names seen, at every progress call

      private:
        std::string set_;
    };
    Serve(SmallLibrary(2, 2, 5000));
    NamesSink sink(Host('E') + "/Orvo Server Backup");
    RunWith(sink, {"E"});
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
    EXPECT_GT(sink.calls, 8);  // downloads and encryptions of four tracks
    EXPECT_EQ(sink.plain, std::vector<std::string>{});
    ExpectCatalogue(CatalogueOn('E'), {"Album 1", "Album 2"});
}

// The free space of the drive cannot be read right after the second album is announced, when the
// importer checks it: the importer fails that album, which is reported and left out of the catalogue; the
// third follows.
TEST_F(CLKBackupTest, AFailedAlbumIsReportedAndLeftOutOfTheCatalogue) {
    Serve(SmallLibrary(3, 2, 1000));
    failFreeSpace = [this](const std::string&) {
        return !sink_.lines.empty() && sink_.lines.back() == "I Backup: Album 2 of 3 'Album 2'.";
    };
    Run({"E"});
    EXPECT_EQ(sink_.errors,
              std::vector<std::string>{"Backup Error: Failed to backup album tracks.\r\n\tImporter "
                                       "Error: Failed to import album 'Album 2'.\r\n\tThe drive "
                                       "is gone."});
    ExpectCatalogue(CatalogueOn('E'), {"Album 1", "Album 3"});
    EXPECT_FALSE(TempFolder::Exists(Host('E') + "/Orvo Server Backup/Album 2"));
    EXPECT_EQ(sink_.Lines("I Backup: The following").size(), 1u);
}

// A source that stops answering while the second album is fetched ends the backup with that
// failure after its time-out; nothing more is asked of it, and the first album stays catalogued.
TEST_F(CLKBackupTest, ASourceThatStopsAnsweringEndsTheBackup) {
    const SocketTimeout shortened(300);
    lib_ = SmallLibrary(3, 2, 1000);
    source_ = Start(lib_, Faults({{orvosim::RequestKind::TrackFile, orvosim::FaultAction::Hang, 2}}));
    ASSERT_NE(source_, nullptr);
    std::string text;
    EXPECT_EQ(CodeOf<CLKImporterException>([&] { Run({"E"}); }, &text), 4);
    EXPECT_EQ(text.rfind("Importer Error: Failed to import album 'Album 2'.", 0), 0u) << text;
    EXPECT_TRUE(sink_.errors.empty());
    EXPECT_EQ(sink_.Lines("I Backup: Album").size(), 2u);  // the third is not begun
    EXPECT_EQ(Count(*source_, "TrackFileRequest"), 3);
    ExpectCatalogue(CatalogueOn('E'), {"Album 1"});
}

TEST_F(CLKBackupTest, AnAbortAfterAnAlbumEndsTheBackupWithThatAlbumCatalogued) {
    Serve(SmallLibrary(2, 2, 1000));
    sink_.abortAfterEncrypted = 2;  // the user stops while the first album's last file is encrypted
    std::string text;
    EXPECT_EQ(CodeOf<CLKImporterException>([&] { Run({"E"}); }, &text), 1);
    EXPECT_EQ(text, "Importer Error: Import has been aborted.");
    EXPECT_EQ(sink_.Lines("I Backup: Album"), std::vector<std::string>{"I Backup: Album 1 of 2 'Album 1'."});
    ExpectCatalogue(CatalogueOn('E'), {"Album 1"});
}

// A backup folder given as a host path in Cyrillic and Japanese: the catalogue names the files by
// paths that read back to the files written.
TEST_F(CLKBackupTest, AHostPathFolderOfAnyNameReadsBackFromTheCatalogue) {
    Serve(SmallLibrary(2, 1, 500));
    const std::string drive = scratch_ / kNonLatin;
    ASSERT_TRUE(std::filesystem::create_directory(drive));
    Run({drive});
    EXPECT_TRUE(sink_.errors.empty()) << sink_.errors.front();
    const std::string folder = drive + "/Orvo Server Backup";
    EXPECT_EQ(sink_.started, std::vector<std::string>{folder});
    EXPECT_EQ(sink_.Lines("I Backup: The following"),
              std::vector<std::string>{"I Backup: The following folders were used during backup.\r\n\t" +
                                       platform::PathText(folder)});
    ExpectCatalogue(folder + "/Backup.enc", {"Album 1", "Album 2"});
    const CAlbumList albums = ReadCatalogue(folder + "/Backup.enc", Serial());
    EXPECT_EQ(albums[1].GetTracks()[0].GetMedia().GetFileName(), folder + "/Album 2/01_T1.enc");
}

}  // namespace
