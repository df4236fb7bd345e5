// The built program's Backup and Restore against simulated servers on 127.0.7.x: a backup over two
// drives and its restore to an empty server, the password options and the plain set, the stops
// before copying, a failed download, a missing track file, a wrong password, a backup killed in
// mid-album, and a set written by hand the way the original program writes one.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BackupSetTools.h"
#include "FakeDrives.h"
#include "LibraryCompare.h"
#include "LodkitRun.h"
#include "ShellPath.h"
#include "SimAlbums.h"
#include "SimProcess.h"
#include "SimServers.h"
#include "commands/CLKRestoreFolder.h"
#include "program/LKMessageBases.h"

namespace {

using orvosim::SimLibrary;
using simfixture::discOf;
using simfixture::discsOf;

constexpr uint64_t kReserve = 838860800;   // kept free on every backup drive
constexpr int kRunMs = 60000;              // bounds every run of the program
constexpr int kPlaceholderRunMs = 120000;  // a restore that removes placeholders pauses 20 s
const std::string kSetFolder = "Orvo Server Backup";

class BackupRestoreE2ETest : public SimServersTest {
  protected:
    BackupRestoreE2ETest() {
        InitMessageBases();  // the catalogue reader's messages
        for (const char* letter : {"E", "F"}) {
            std::filesystem::create_directory(root_ / letter);
            ::setenv((std::string("LODKIT_DRIVE_") + letter).c_str(), (root_ / letter).c_str(), 1);
        }
        std::filesystem::create_directory(work_);
    }
    ~BackupRestoreE2ETest() override {
        for (const char* name : {"LODKIT_DRIVE_E", "LODKIT_DRIVE_F"}) ::unsetenv(name);
    }

    // Makes drive E of the program a drive of size bytes (the free space is that less what its
    // folder holds), through the library the program is started with.
    void SetDriveESize(uint64_t size) { SetDriveSize(Host('E'), size); }
    // Makes host folder a drive of size bytes for the program, as SetDriveESize.
    void SetDriveSize(const std::string& folder, uint64_t size) { Fake().Size(folder, size); }
    // The fake-drives library the program is started with from now on.
    FakeDrives& Fake() {
        if (!fake_) fake_.emplace();
        return *fake_;
    }
    // Runs the program in the work folder.
    LodkitResult Lodkit(const std::vector<std::string>& args, int timeoutMs = kRunMs) {
        LodkitResult run = RunLodkit(args, work_, timeoutMs);
        EXPECT_FALSE(run.timedOut) << run.out;
        EXPECT_EQ(run.exitCode, ExitCodeFor(run.out)) << run.out;
        return run;
    }
    LodkitResult Backup(const orvosim::SimServer& source, const std::vector<std::string>& drives) {
        std::vector<std::string> args = {"-S", source.options().address, "-Backup"};
        args.insert(args.end(), drives.begin(), drives.end());
        return Lodkit(args);
    }

    std::string Host(char letter) const { return root_ / std::string(1, letter); }
    std::string SetFolder(char letter) const { return Host(letter) + "/" + kSetFolder; }
    // The catalogue on drive E, decrypted with password.
    CAlbumList Catalogue(const std::string& password) {
        return ReadEncryptedCatalogue(SetFolder('E') + "/Backup.enc", password, root_ / "catalogue.xml");
    }
    // The host path of a catalogue's file name on drive E or F.
    std::string HostOf(const std::string& fileName) const {
        std::string rest = fileName.substr(3);
        std::replace(rest.begin(), rest.end(), '\\', '/');
        return Host(fileName[0]) + "/" + rest;
    }
    // The log files in folder, read.
    static std::vector<std::string> Logs(const std::string& folder) {
        std::vector<std::string> logs;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind("Log for ", 0) == 0)
                logs.push_back(TempFolder::Read(entry.path().string()));
        }
        return logs;
    }
    static bool Holds(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    std::optional<FakeDrives> fake_;  // the program's fake drives, once asked for
    TempFolder root_;
    const std::string work_ = root_ / "work";  // the program's current folder
};

// Three albums of two 16000-byte tracks, each estimated at 16000 bytes: an album needs 48000 bytes.
// Drive E has room for the first only, so the plan and the copy both move on to drive F.
TEST_F(BackupRestoreE2ETest, BacksUpOverTwoDrivesAndRestoresToAnEmptyServer) {
    const SimLibrary lib = SmallLibrary(3, 2, 16000);
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    SetDriveESize(kReserve + 60000);
    LodkitResult run = Backup(*source, {"E", "F"});
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    EXPECT_TRUE(Holds(run.out,
                      "Backup: The following folders were used during backup.\r\n\t"
                      "E:\\Orvo Server Backup\r\n\tF:\\Orvo Server Backup\r\n"))
        << run.out;
    EXPECT_TRUE(Holds(run.out,
                      "Backup: The serial number used is shown below.\r\nPlease keep a note of this.\r\n"
                      " It may be required for restore purposes.\r\n\r\nSIM00000001\r\n"));
    const std::vector<std::string> logs = Logs(SetFolder('E'));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_TRUE(Holds(logs[0], "\r\n\r\n********\r\n"));
    EXPECT_FALSE(Holds(logs[0], "SIM00000001"));

    const CAlbumList albums = Catalogue("SIM00000001");
    ASSERT_EQ(albums.size(), 3u);
    for (size_t i = 0; i < albums.size(); ++i) {
        SCOPED_TRACE(albums[i].GetTitle());
        EXPECT_EQ(albums[i].GetTitle(), lib.albums[i].title);
        ASSERT_EQ(albums[i].GetTracks().size(), 2u);
        for (size_t j = 0; j < 2; ++j) {
            const std::string& file = albums[i].GetTracks()[j].GetMedia().GetFileName();
            EXPECT_EQ(file.substr(0, 22), i == 0 ? "E:\\Orvo Server Backup\\" : "F:\\Orvo Server Backup\\");
            EXPECT_EQ(DecryptedFile(HostOf(file), "SIM00000001"), lib.albums[i].tracks[j].media);
        }
    }

    orvosim::SimServer* destination = Serve(SimLibrary());  // the same serial number: no password needed
    ASSERT_NE(destination, nullptr);
    run = Lodkit({"-D", destination->options().address, "-Restore", "E"});
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    EXPECT_TRUE(Holds(run.out, "Restore: 3 albums will be restored.\r\n"));
    EXPECT_EQ(orvosim::compareLibraries(lib, destination->library()), std::vector<std::string>{});
    EXPECT_EQ(FilesUnder(work_).size(), 1u);  // the log; the private folder is gone
}

// A backup drive and a restore drive that keep no modes (chmod and fchmod answer ENOTSUP, as FUSE
// drivers of FAT sticks do): the set is made and restored as on any other drive.
TEST_F(BackupRestoreE2ETest, DrivesThatKeepNoModesServeABackupAndARestore) {
    const SimLibrary lib = SmallLibrary(2, 2, 3000);
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    Fake().Limit(root_.path(), ENOTSUP, 0);  // drive E and the work folder, the restore drive
    LodkitResult run = Backup(*source, {"E"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    orvosim::SimServer* destination = Serve(SimLibrary());
    ASSERT_NE(destination, nullptr);
    run = Lodkit({"-D", destination->options().address, "-Restore", "E"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    EXPECT_EQ(orvosim::compareLibraries(lib, destination->library()), std::vector<std::string>{});
    EXPECT_EQ(FilesUnder(work_).size(), 1u);  // the log; the private folder is gone
}

// The set is made with the source's serial number; the destination has another: the password is
// given. Then the same set, decrypted by hand into a plain one, is restored without decrypting.
TEST_F(BackupRestoreE2ETest, ARestorePasswordAndAPlainSet) {
    SimLibrary lib = SmallLibrary(2, 2, 3000);
    lib.serialNumber = "SRC-40719256";
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    Backup(*source, {"E"});
    SimLibrary other;
    other.serialNumber = "DST-1";
    orvosim::SimServer* first = Serve(other);
    orvosim::SimServer* second = Serve(other);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    LodkitResult run =
        Lodkit({"-D", first->options().address, "-Restore", "E", "-RestorePassword", "SRC-40719256"});
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    EXPECT_EQ(orvosim::compareLibraries(lib, first->library()), std::vector<std::string>{});
    for (const std::string& log : Logs(work_)) EXPECT_FALSE(Holds(log, "SRC-40719256"));

    for (const CAlbum& album : Catalogue("SRC-40719256")) {
        for (const CTrack& track : album.GetTracks()) {
            const std::string host = HostOf(track.GetMedia().GetFileName());
            TempFolder::Write(host, DecryptedFile(host, "SRC-40719256"));
        }
    }
    TempFolder::Write(SetFolder('E') + "/Backup.xml",
                      DecryptedFile(SetFolder('E') + "/Backup.enc", "SRC-40719256"));
    std::filesystem::remove(SetFolder('E') + "/Backup.enc");
    const auto set = FilesUnder(SetFolder('E'));
    run = Lodkit({"-D", second->options().address, "-Restore", "E", "-NoDecrypt"});
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    EXPECT_TRUE(Holds(run.out, "Restore: Starting restore using E:\\Orvo Server Backup\\Backup.xml.\r\n"));
    EXPECT_EQ(orvosim::compareLibraries(lib, second->library()), std::vector<std::string>{});
    EXPECT_EQ(FilesUnder(SetFolder('E')), set);
}

TEST_F(BackupRestoreE2ETest, AnExistingSetStopsTheBackupBeforeAnythingIsCopied) {
    orvosim::SimServer* source = Serve(SmallLibrary(1, 1, 100));
    ASSERT_NE(source, nullptr);
    std::filesystem::create_directory(SetFolder('E'));
    TempFolder::Write(SetFolder('E') + "/Backup.enc", "an earlier set");
    LodkitResult run = Backup(*source, {"E"});
    EXPECT_TRUE(Holds(run.out,
                      "ERROR Backup Error: The backup file E:\\Orvo Server Backup\\Backup.enc already "
                      "exists. Please move or delete all previous backup files.\r\n"))
        << run.out;
    EXPECT_TRUE(source->transcript().empty());
    EXPECT_EQ(TempFolder::Read(SetFolder('E') + "/Backup.enc"), "an earlier set");
    EXPECT_EQ(Logs(SetFolder('E')).size(), 1u);
}

// Two albums of two tracks estimated at 100 s x 16000 bytes: 6400000 bytes in all, 6 MiB.
TEST_F(BackupRestoreE2ETest, NotEnoughSpaceOnTheDrivesStopsBeforeAnythingIsCopied) {
    orvosim::SimServer* source = Serve(SmallLibrary(2, 2, 100, 100));
    ASSERT_NE(source, nullptr);
    SetDriveESize(kReserve + 4000000);
    LodkitResult run = Backup(*source, {"E"});
    EXPECT_TRUE(Holds(run.out,
                      "ERROR Backup: There is not enough free space on the drives. Another 6 Mb is "
                      "required.\r\n"))
        << run.out;
    int downloads = 0;
    for (const orvosim::TranscriptEntry& e : source->transcript()) downloads += e.word == "TrackFileRequest";
    EXPECT_EQ(downloads, 0);
    EXPECT_FALSE(TempFolder::Exists(SetFolder('E') + "/Backup.enc"));
}

// A track download dropped in mid-file fails its album: none of its files stays in the set and the
// catalogue leaves it out, so the set never holds an album with a gap.
TEST_F(BackupRestoreE2ETest, ATrackWhoseDownloadFailsLeavesItsAlbumOutOfTheSet) {
    orvosim::SimServer* source =
        Serve(SmallLibrary(2, 2, 5000),
              Faults({{orvosim::RequestKind::TrackFile, orvosim::FaultAction::DropMidTransfer, 1, 1, 1000}}));
    ASSERT_NE(source, nullptr);
    LodkitResult run = Backup(*source, {"E"});
    EXPECT_TRUE(Holds(run.out, "ERROR Backup Error:")) << run.out;
    EXPECT_EQ(run.exitCode, 1);
    const CAlbumList albums = Catalogue("SIM00000001");
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0].GetTitle(), "Album 2");
    EXPECT_TRUE(albums[0].GetTracks()[1].GetHasMedia());
    EXPECT_FALSE(TempFolder::Exists(SetFolder('E') + "/Album 1/01_T1.enc"));
    EXPECT_FALSE(TempFolder::Exists(SetFolder('E') + "/Album 1/02_T2.enc"));
}

// The restore then pauses 20 s, as the exporter does, before it removes the placeholder.
TEST_F(BackupRestoreE2ETest, AMissingTrackFileIsAnErrorAndThatTrackArrivesAsAPlaceholder) {
    SimLibrary lib = SmallLibrary(1, 2, 2000);
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    Backup(*source, {"E"});
    std::filesystem::remove(SetFolder('E') + "/Album 1/02_T2.enc");
    orvosim::SimServer* destination = Serve(SimLibrary());
    ASSERT_NE(destination, nullptr);
    LodkitResult run = Lodkit({"-D", destination->options().address, "-Restore", "E"}, kPlaceholderRunMs);
    EXPECT_TRUE(Holds(run.out,
                      "ERROR Restore Error: Track 2 - T2 could not be restored.\r\nThe backup file "
                      "E:\\Orvo Server Backup\\Album 1\\02_T2.enc is missing.\r\n"))
        << run.out;
    EXPECT_TRUE(Holds(run.out, "Exporter: Removing tracks with no media.\r\n"));
    lib.albums[0].tracks.pop_back();
    EXPECT_EQ(orvosim::compareLibraries(lib, destination->library()), std::vector<std::string>{});
}

// A catalogue that does not decrypt to XML at all says the password may be wrong; one that does,
// but is refused (cut short, empty, another root), says what is wrong with it, and nothing of the
// password: the restore fails, and restores nothing.
TEST_F(BackupRestoreE2ETest, ACatalogueThatCannotBeReadSaysWhy) {
    orvosim::SimServer* source = Serve(SmallLibrary(1, 1, 500));
    ASSERT_NE(source, nullptr);
    Backup(*source, {"E"});
    const std::string catalogue = SetFolder('E') + "/Backup.enc";
    const std::string plain = DecryptedFile(catalogue, "SIM00000001");
    const std::string failed =
        "ERROR BackupXML: Failed to read XML file E:\\Orvo Server Backup\\Backup.enc.\r\n\t";
    const std::string hint = "the password may be wrong";
    const struct {
        const char* name;
        std::string bytes;  // the catalogue as it is written
        std::vector<std::string> password;
        std::string cause;
    } rows[] = {
        {"a wrong password",
         Encrypted(plain, "SIM00000001"),
         {"-RestorePassword", "not the serial"},
         "The catalogue does not decrypt to XML: the password may be wrong."},
        {"cut short",
         Encrypted(plain.substr(0, plain.size() / 2), "SIM00000001"),
         {},
         "The file is cut short: it ends on line 1 before the end of its catalogue.\r\n"},
        {"empty", "", {}, "The file is empty.\r\n"},
        {"another root",
         Encrypted("<Orvo_Server_Backup><Albums/><Tracks/></Orvo_Server_Backup>", "SIM00000001"),
         {},
         "The file holds no catalogue: its root element is \"Orvo_Server_Backup\", not "
         "\"Orvo_Sever_Backup\".\r\n"},
        {"the root in a namespace",
         Encrypted("<Orvo_Sever_Backup xmlns=\"urn:other\"><Albums/><Tracks/></Orvo_Sever_Backup>",
                   "SIM00000001"),
         {},
         "The file holds no catalogue: its root element \"Orvo_Sever_Backup\" is in the namespace "
         "\"urn:other\", which no catalogue's is.\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder::Write(catalogue, row.bytes);
        orvosim::SimServer* destination = Serve(SimLibrary());
        ASSERT_NE(destination, nullptr);
        std::vector<std::string> args = {"-D", destination->options().address, "-Restore", "E"};
        args.insert(args.end(), row.password.begin(), row.password.end());
        LodkitResult run = Lodkit(args);
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_TRUE(Holds(run.out, failed + row.cause)) << run.out;
        if (row.cause.find(hint) == std::string::npos) {
            EXPECT_FALSE(Holds(run.out, hint)) << run.out;
        }
        EXPECT_TRUE(destination->library().albums.empty());
        EXPECT_EQ(FilesUnder(work_).size(), 1u);  // the log only
        for (const auto& [name, bytes] : FilesUnder(work_)) std::filesystem::remove(work_ + "/" + name);
    }
}

// A plain catalogue (-NoDecrypt) that is no catalogue says why, at once however large its one
// element: text that holds no XML, an element of 200 000 attributes (2.3 MB, which the XML library
// would check each against every one before it), an "Albums" element in a namespace.
TEST_F(BackupRestoreE2ETest, APlainCatalogueThatIsNoneSaysWhyAtOnce) {
    std::filesystem::create_directories(SetFolder('E'));
    std::string attributes;
    for (int i = 0; i < 200000; ++i) attributes += " a" + std::to_string(i) + "=\"\"";
    const std::string failed =
        "ERROR BackupXML: Failed to read XML file E:\\Orvo Server Backup\\Backup.xml.\r\n\t";
    const struct {
        const char* name;
        std::string text;
        std::string cause;
    } rows[] = {
        {"text", "this is not a catalogue\r\n", "The file holds no XML.\r\n"},
        {"an element of 200 000 attributes",
         "<Orvo_Sever_Backup><Albums><Album" + attributes + "/></Albums><Tracks/></Orvo_Sever_Backup>",
         "The file holds an element of more than 16384 bytes, which no catalogue does.\r\n"},
        {"albums in a namespace",
         "<Orvo_Sever_Backup><c:Albums xmlns:c=\"urn:c\"><Album Artist=\"A\" CDDBID=\"\" Genre=\"G\" "
         "SubGenre=\"\" Title=\"T\" ID=\"0\"/></c:Albums><Tracks/></Orvo_Sever_Backup>",
         "The file holds no catalogue: its element \"c:Albums\" is in the namespace \"urn:c\", which no "
         "catalogue's is.\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder::Write(SetFolder('E') + "/Backup.xml", row.text);
        orvosim::SimServer* destination = Serve(SimLibrary());
        ASSERT_NE(destination, nullptr);
        const LodkitResult run =
            Lodkit({"-D", destination->options().address, "-Restore", "E", "-NoDecrypt"});
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_TRUE(Holds(run.out, failed + row.cause)) << run.out;
        EXPECT_FALSE(Holds(run.out, "Document is empty")) << run.out;
        EXPECT_TRUE(destination->library().albums.empty());
    }
}

// The download of the third album's track stalls; the program is killed in that download. The set
// holds the first two albums, which restore whole, and no plain catalogue or track is left.
TEST_F(BackupRestoreE2ETest, ABackupKilledInMidAlbumStillRestoresWhatItCatalogued) {
    SimLibrary lib = SmallLibrary(4, 1, 200000);
    orvosim::SimServer* source = Serve(
        lib,
        Faults({{orvosim::RequestKind::TrackFile, orvosim::FaultAction::StallMidTransfer, 2, 1, 70000}}));
    ASSERT_NE(source, nullptr);
    // Killed while the third album's download stalls, its first bytes written by then.
    std::optional<std::chrono::steady_clock::time_point> stalled;
    auto inThirdDownload = [&] {
        int downloads = 0;
        for (const orvosim::TranscriptEntry& e : source->transcript())
            downloads += e.word == "TrackFileRequest";
        if (downloads < 3) return false;
        if (!stalled) stalled = std::chrono::steady_clock::now();
        return std::chrono::steady_clock::now() - *stalled > std::chrono::milliseconds(300);
    };
    LodkitResult run = RunLodkitKilledWhen({"-S", source->options().address, "-Backup", "E"}, work_,
                                           inThirdDownload, kRunMs);
    ASSERT_FALSE(run.timedOut) << run.out;
    ASSERT_EQ(run.exitCode, -1) << run.out;  // killed
    EXPECT_FALSE(TempFolder::Exists(SetFolder('E') + "/Backup.xml"));
    ASSERT_EQ(Catalogue("SIM00000001").size(), 2u);
    // No plain track either: the third album's download had no name.
    for (const auto& [name, bytes] : FilesUnder(SetFolder('E'))) {
        if (bytes == "<folder>" || name.rfind("Log for ", 0) == 0 || name == "Backup.enc.new") continue;
        EXPECT_EQ(platform::PathFindExtension(name), ".enc") << name;
    }

    orvosim::SimServer* destination = Serve(SimLibrary());
    ASSERT_NE(destination, nullptr);
    run = Lodkit({"-D", destination->options().address, "-Restore", "E"});
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    lib.albums.resize(2);
    EXPECT_EQ(orvosim::compareLibraries(lib, destination->library()), std::vector<std::string>{});
}

// Two host paths, the first with room for one album: the set spans both, and restores from the
// first byte for byte, the albums in the second folder included.
TEST_F(BackupRestoreE2ETest, ABackupOverTwoHostPathsRestoresByteForByte) {
    const SimLibrary lib = SmallLibrary(3, 2, 16000);
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    const std::string real = std::filesystem::canonical(root_.path()).string();  // as Backup writes it
    const std::string u1 = real + "/u1", u2 = real + "/u2";
    std::filesystem::create_directory(u1);
    std::filesystem::create_directory(u2);
    SetDriveSize(u1, kReserve + 60000);
    LodkitResult run = Backup(*source, {u1, u2});
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    EXPECT_TRUE(Holds(run.out, "\r\n\t" + u2 + "/Orvo Server Backup\r\n")) << run.out;  // reached
    EXPECT_TRUE(TempFolder::Exists(u2 + "/Orvo Server Backup/Album 3/02_T2.enc"));

    orvosim::SimServer* destination = Serve(SimLibrary());
    ASSERT_NE(destination, nullptr);
    run = Lodkit({"-D", destination->options().address, "-Restore", u1});
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    EXPECT_TRUE(Holds(run.out, "Restore: 3 albums will be restored.\r\n"));
    EXPECT_EQ(orvosim::compareLibraries(lib, destination->library()), std::vector<std::string>{});
}

// A set written to host paths, its first folder then moved (a stick that another machine mounts
// elsewhere, or as a drive letter), while a track of that name is left at the old path: the first
// path's files are read below the folder given to -Restore, a second path's, left where it was, at
// its own, and the set restores byte for byte. A set whose first drive had room for no album, not
// moved, restores where it was written, and so does one whose first path a drive letter names. The
// first album's title and a track's name are accented, so its files' names on the host are UTF-8
// and, below a drive letter, Windows-1252 text.
TEST_F(BackupRestoreE2ETest, AMovedHostPathSetRestoresFromWhereItsDriveIsNow) {
    SimLibrary lib;
    const uint32_t artist = lib.createArtist("Artist");
    for (int i = 1; i <= 3; ++i) {
        const uint32_t album =
            lib.createAlbum(i == 1 ? "Caf\xE9 0002 \x96 \x80uro \xFC" : "Album " + std::to_string(i),
                            "cd00000" + std::to_string(i), "Rock", "", artist);
        lib.addTrack(album, "T1", 3, 1, TrackBytes(i, 1, 16000));
        lib.addTrack(album, i == 1 ? "Trk 02 \xE9\xE8" : "T2", 3, 1, TrackBytes(i, 2, 16000));
    }
    const std::string first = "/Orvo Server Backup/Caf\xC3\xA9 0002 \xE2\x80\x93 \xE2\x82\xACuro \xC3\xBC";
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    const std::string real = std::filesystem::canonical(root_.path()).string();  // as Backup writes it
    const struct {
        const char* name;
        bool twoPaths;        // over two host paths, the first with room for firstAlbums albums
        std::string to;       // where the first path's set folder goes; empty: it stays
        std::string restore;  // the value of -Restore; empty: the first path; a letter: mapped to to
        int firstAlbums = 1;  // (the first path when to is empty)
    } rows[] = {
        {"to another host path", false, real + "/media/me/STICK", real + "/media/me/STICK"},
        {"to a drive letter", false, Host('E'), "E"},
        {"not moved, through a drive letter", false, "", "F"},
        {"over two host paths, the first moved", true, real + "/mnt/first", real + "/mnt/first"},
        {"over two host paths, the first moved to a drive letter", true, real + "/G", "G"},
        {"over two host paths, the first with no album, not moved", true, "", "", 0},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string u1 = real + "/u1-" + std::to_string(++n), u2 = real + "/u2-" + std::to_string(n);
        std::filesystem::create_directory(u1);
        std::vector<std::string> drives = {u1};
        if (row.twoPaths) {
            std::filesystem::create_directory(u2);
            SetDriveSize(u1, kReserve + 60000 * row.firstAlbums + 1000);
            drives.push_back(u2);
        }
        LodkitResult run = Backup(*source, drives);
        ASSERT_FALSE(Holds(run.out, "ERROR")) << run.out;
        ASSERT_TRUE(
            TempFolder::Exists((row.firstAlbums == 0 ? u2 : u1) + first + "/02_Trk 02 \xC3\xA9\xC3\xA8.enc"));
        if (row.twoPaths) {
            ASSERT_TRUE(TempFolder::Exists(u2 + "/Orvo Server Backup/Album 3/02_T2.enc"));
        }
        if (!row.to.empty()) {
            std::filesystem::create_directories(row.to);
            std::filesystem::rename(u1 + "/Orvo Server Backup", row.to + "/Orvo Server Backup");
            std::filesystem::create_directories(u1 + first);
            TempFolder::Write(u1 + first + "/01_T1.enc", Encrypted("not this set's", "SIM00000001"));
        }
        if (row.restore.size() == 1)
            ::setenv(("LODKIT_DRIVE_" + row.restore).c_str(), (row.to.empty() ? u1 : row.to).c_str(), 1);

        orvosim::SimServer* destination = Serve(SimLibrary());
        ASSERT_NE(destination, nullptr);
        run = Lodkit(
            {"-D", destination->options().address, "-Restore", row.restore.empty() ? u1 : row.restore});
        EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
        EXPECT_EQ(orvosim::compareLibraries(lib, destination->library()), std::vector<std::string>{});
    }
    ::unsetenv("LODKIT_DRIVE_G");
}

// Two sets of the same names, one moved away from the host path where both were written (two sticks
// once mounted at one path), the moved one missing its first file: every track of the moved set is
// read below the folder given, the missing one is that track's Error, and nothing of the other set
// at the old path is sent (the album of that one track is not made).
TEST_F(BackupRestoreE2ETest, AMovedSetMissingItsFirstFileReadsNothingFromTheOldPath) {
    const SimLibrary lib = SmallLibrary(2, 1, 2000), other = SmallLibrary(2, 1, 1500);
    orvosim::SimServer* source = Serve(lib);
    orvosim::SimServer* otherSource = Serve(other);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(otherSource, nullptr);
    const std::string real = std::filesystem::canonical(root_.path()).string();  // as Backup writes it
    const std::string u1 = real + "/u1", stick = real + "/media/me/STICK";
    std::filesystem::create_directories(u1);
    std::filesystem::create_directories(stick);
    ASSERT_FALSE(Holds(Backup(*source, {u1}).out, "ERROR"));
    std::filesystem::rename(u1 + "/Orvo Server Backup", stick + "/Orvo Server Backup");
    ASSERT_FALSE(Holds(Backup(*otherSource, {u1}).out, "ERROR"));
    const std::string missing = stick + "/Orvo Server Backup/Album 1/01_T1.enc";
    ASSERT_TRUE(std::filesystem::remove(missing));

    orvosim::SimServer* destination = Serve(SimLibrary());
    ASSERT_NE(destination, nullptr);
    const LodkitResult run =
        Lodkit({"-D", destination->options().address, "-Restore", stick}, kPlaceholderRunMs);
    EXPECT_TRUE(
        Holds(run.out, "ERROR Restore Error: Track 1 - T1 could not be restored.\r\nThe backup file " +
                           missing + " is missing.\r\n"))
        << run.out;
    SimLibrary expected = lib;
    expected.albums.erase(expected.albums.begin());
    EXPECT_EQ(orvosim::compareLibraries(expected, destination->library()), std::vector<std::string>{});
}

// An album none of whose track files can be sent (missing, refused as links, or refused for their
// lengths in the catalogue) is not made on the destination: each track is named, then the album;
// the other album arrives whole.
TEST_F(BackupRestoreE2ETest, AnAlbumWithoutAnyReadableTrackIsNotCreated) {
    const SimLibrary lib = SmallLibrary(2, 2, 3000);
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    const std::string catalogue = SetFolder('E') + "/Backup.enc";
    const std::string files[] = {SetFolder('E') + "/Album 1/01_T1.enc",
                                 SetFolder('E') + "/Album 1/02_T2.enc"};
    const struct {
        const char* name;
        std::function<void()> damage;  // done to the set
        std::string why;               // below each track's Error
    } rows[] = {
        {"its files missing",
         [&] {
             for (const std::string& file : files) std::filesystem::remove(file);
         },
         ""},
        {"its files links",
         [&] {
             for (const std::string& file : files) {
                 const std::string aside = root_ / ("aside-" + std::string(platform::PathFindFileName(file)));
                 std::filesystem::rename(file, aside);
                 std::filesystem::create_symlink(aside, file);
             }
         },
         "\r\n\tThe file or a folder on its path is a link, which is not followed."},
        {"its lengths refused",
         [&] {
             CAlbumList albums = ReadEncryptedCatalogue(catalogue, "SIM00000001", root_ / "catalogue.xml");
             for (CTrack& track : albums[0].GetTracks()) track.SetLength(300000);
             CBackupXML xml;
             xml.CreateDocument(albums);
             xml.SaveDocument(root_ / "catalogue.xml");
             TempFolder::Write(catalogue,
                               Encrypted(TempFolder::Read(root_ / "catalogue.xml"), "SIM00000001"));
         },
         "\r\n\tThe catalogue gives the track a length of 300000 seconds, more than a track file can hold."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(SetFolder('E'));
        LodkitResult run = Backup(*source, {"E"});
        ASSERT_FALSE(Holds(run.out, "ERROR")) << run.out;
        row.damage();
        orvosim::SimServer* destination = Serve(SimLibrary());
        ASSERT_NE(destination, nullptr);
        run = Lodkit({"-D", destination->options().address, "-Restore", "E"}, kPlaceholderRunMs);
        for (int k = 1; k <= 2; ++k) {
            const std::string track = std::to_string(k);
            EXPECT_TRUE(Holds(run.out, "ERROR Restore Error: Track " + track + " - T" + track +
                                           " could not be restored.\r\nThe backup file E:\\Orvo Server "
                                           "Backup\\Album 1\\0" +
                                           track + "_T" + track + ".enc is missing." + row.why + "\r\n"))
                << run.out;
        }
        EXPECT_TRUE(
            Holds(run.out,
                  "ERROR Restore Error: Failed to restore album 'Album 1'.\r\n\tNo track of the album "
                  "could be read from the backup set; the album was not created.\r\n"))
            << run.out;
        EXPECT_FALSE(Holds(run.out, "Exporter: Creating album 'Album 1'")) << run.out;
        EXPECT_EQ(run.exitCode, 1);
        SimLibrary second = lib;
        second.albums.erase(second.albums.begin());
        EXPECT_EQ(orvosim::compareLibraries(second, destination->library()), std::vector<std::string>{});
    }
}

// A server that gives a track with media a length that the catalogue cannot hold (the text's
// seconds beyond 32 bits wrap round), or one no track file can have: Backup names the track in
// an Error and leaves its album out of the set, which it does not count in the space it plans;
// every other album is backed up, and the set restores with no Error, byte for byte.
TEST_F(BackupRestoreE2ETest, ABackupRefusesATrackLengthItsSetCouldNotRestore) {
    const struct {
        const char* name;
        uint32_t seconds;  // the length of album 2's second track
        std::string says;
    } rows[] = {
        {"beyond the catalogue's numbers", 3517714431u, "a length beyond what the catalogue can hold"},
        {"beyond any track file, of WAV", 300000u,
         "a length of 300000 seconds, more than a track file can hold"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(SetFolder('E'));
        SimLibrary lib = SmallLibrary(3, 2, 3000);
        lib.albums[1].tracks[1].lengthSeconds = row.seconds;
        lib.albums[1].tracks[1].format = 2;  // WAV: the most bytes a second
        orvosim::SimServer* source = Serve(lib);
        ASSERT_NE(source, nullptr);
        LodkitResult run = Backup(*source, {"E"});
        EXPECT_TRUE(Holds(run.out,
                          "ERROR Backup Error: Failed to backup album tracks.\r\n\tImporter Error: Failed to "
                          "import album 'Album 2'.\r\n\tTrack 2 - T2: the server gives the track " +
                              row.says))
            << run.out;
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_FALSE(TempFolder::Exists(SetFolder('E') + "/Album 2"));
        std::vector<std::string> titles;
        for (const CAlbum& album : Catalogue("SIM00000001")) titles.push_back(album.GetTitle());
        EXPECT_EQ(titles, (std::vector<std::string>{"Album 1", "Album 3"}));

        orvosim::SimServer* destination = Serve(SimLibrary());
        ASSERT_NE(destination, nullptr);
        run = Lodkit({"-D", destination->options().address, "-Restore", "E"});
        EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
        lib.albums.erase(lib.albums.begin() + 1);
        EXPECT_EQ(orvosim::compareLibraries(lib, destination->library()), std::vector<std::string>{});
    }
}

// A set over a host path, its catalogue then changed: entries that reach another set's real
// backup folder through ".." or a link, and one without a drive letter or a leading '/' (a file of
// that name lies in the current folder), are refused; a track without media whose length is far
// beyond any track file does not keep the set from the small restore drive, and a track with media
// and such a length is refused. Each refused track is named; nothing of what the refused entries
// name reaches the destination, and every other track arrives byte for byte.
TEST_F(BackupRestoreE2ETest, ATamperedOrDamagedCatalogueCostsOnlyItsOwnTracks) {
    const SimLibrary lib = SmallLibrary(1, 7, 3000);
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    const std::string real = std::filesystem::canonical(root_.path()).string();
    const std::string u1 = real + "/u1", other = real + "/other";
    std::filesystem::create_directory(u1);
    LodkitResult run = Backup(*source, {u1});
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    const std::string catalogue = u1 + "/Orvo Server Backup/Backup.enc";
    CAlbumList albums = ReadEncryptedCatalogue(catalogue, "SIM00000001", root_ / "catalogue.xml");
    ASSERT_EQ(albums.size(), 1u);
    std::filesystem::create_directories(other + "/Orvo Server Backup");
    std::filesystem::create_directories(work_ + "/Orvo Server Backup");
    std::filesystem::create_directory_symlink(other, real + "/linked");
    const std::string secret = "another set's track";
    const struct {
        std::string entry;  // the catalogue's file name
        std::string host;   // where its file lies
        std::string why;
    } refused[] = {
        {u1 + "/../other/Orvo Server Backup/up.enc", other + "/Orvo Server Backup/up.enc",
         "The path leads out of its folder."},
        {real + "/linked/Orvo Server Backup/linked.enc", other + "/Orvo Server Backup/linked.enc",
         "The file or a folder on its path is a link, which is not followed."},
        {"Orvo Server Backup\\relative.enc", work_ + "/Orvo Server Backup/relative.enc",
         "The file does not lie in a folder \"Orvo Server Backup\"."},
    };
    CTrackList& tracks = albums[0].GetTracks();
    std::vector<std::string> errors;
    for (size_t j = 0; j < std::size(refused); ++j) {
        TempFolder::Write(refused[j].host, Encrypted(secret, "SIM00000001"));
        tracks[j].SetMediaFileName(refused[j].entry);
        errors.push_back("ERROR Restore Error: Track " + std::to_string(j + 1) + " - T" +
                         std::to_string(j + 1) + " could not be restored.\r\nThe backup file " +
                         refused[j].entry + " is missing.\r\n\t" + refused[j].why + "\r\n");
    }
    tracks[3].SetHasMedia(false);
    tracks[3].SetType(4);
    tracks[3].SetLength(3311311);  // 38 days: more than 544 GiB by its type
    tracks[4].SetLength(300000);
    errors.push_back(
        "ERROR Restore Error: Track 5 - T5 could not be restored.\r\nThe backup file " +
        tracks[4].GetMedia().GetFileName() +
        " is missing.\r\n\tThe catalogue gives the track a length of 300000 seconds, more than a "
        "track file can hold.\r\n");
    CBackupXML xml;
    xml.CreateDocument(albums);
    xml.SaveDocument(root_ / "catalogue.xml");
    TempFolder::Write(catalogue, Encrypted(TempFolder::Read(root_ / "catalogue.xml"), "SIM00000001"));

    orvosim::SimServer* destination = Serve(SimLibrary());
    ASSERT_NE(destination, nullptr);
    SetDriveSize(work_, 1000000);  // the restore drive: room for the album's files, not for 544 GiB
    run = Lodkit({"-D", destination->options().address, "-Restore", u1}, kPlaceholderRunMs);
    for (const std::string& error : errors) EXPECT_TRUE(Holds(run.out, error)) << error << run.out;
    size_t count = 0;
    for (size_t at = 0; (at = run.out.find("ERROR ", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, errors.size()) << run.out;
    SimLibrary restored = lib;
    restored.albums[0].tracks.erase(restored.albums[0].tracks.begin(), restored.albums[0].tracks.begin() + 5);
    EXPECT_EQ(orvosim::compareLibraries(restored, destination->library()), std::vector<std::string>{});
}

// Ctrl-C while a plain catalogue of several megabytes is read ends the restore there, as the user's
// abort: the destination's albums are not even looked at. The signal comes once the private folder
// is there, made after the connection's last question for the abort and before the catalogue.
TEST_F(BackupRestoreE2ETest, CtrlCWhileALargeCatalogueIsReadEndsTheRestore) {
    CAlbumList albums;
    for (int a = 0; a < 6000; ++a) {
        CAlbum album;
        album.SetTitle("Album " + std::to_string(a));
        for (int t = 1; t <= 12; ++t) {
            CTrack track;
            track.SetName("Track " + std::to_string(t));
            track.SetType(1);
            track.SetLength(200);
            track.SetHasMedia(true);
            track.SetMediaFileName("E:\\Orvo Server Backup\\Album " + std::to_string(a) + "\\" +
                                   std::to_string(t) + "_Track.mp3");
            album.GetTracks().push_back(track);
        }
        albums.push_back(album);
    }
    std::filesystem::create_directory(SetFolder('E'));
    CBackupXML xml;
    xml.CreateDocument(albums);
    xml.SaveDocument(SetFolder('E') + "/Backup.xml");
    orvosim::SimServer* destination = Serve(SimLibrary());
    ASSERT_NE(destination, nullptr);
    LodkitResult run = RunLodkitInterrupted(
        {"-D", destination->options().address, "-Restore", "E", "-NoDecrypt"}, work_,
        [&] { return std::filesystem::exists(work_ + "/Orvo Server Restore"); }, kRunMs);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 130) << run.out;
    EXPECT_TRUE(Holds(run.out, "ERROR Exporter Error: Export has been aborted.")) << run.out;
    EXPECT_FALSE(Holds(run.out, "Exporter: Filtering Albums.")) << run.out;
    EXPECT_TRUE(destination->library().albums.empty());
}

// The restore is killed while a decrypted track is uploaded: no decrypted track is left, and the
// next restore removes the private folder the killed one left holding its marker alone, without a
// warning, then restores the set. A folder of that name that holds something stays, named in a
// warning; so does an empty one without the marker (nothing proves it this program's).
TEST_F(BackupRestoreE2ETest, ARestoreKilledInMidUploadLeavesNothingDecrypted) {
    const SimLibrary lib = SmallLibrary(1, 2, 200000);
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    Backup(*source, {"E"});
    orvosim::SimServer* stalling = Serve(
        SimLibrary(),
        Faults({{orvosim::RequestKind::AddTrack, orvosim::FaultAction::StallMidTransfer, 1, 1, 70000}}));
    ASSERT_NE(stalling, nullptr);
    LodkitResult run = RunLodkitUntil({"-D", stalling->options().address, "-Restore", "E"}, work_,
                                      "Exporter: Sending 2 of 2 'T2'.\r\n", kRunMs);
    ASSERT_FALSE(run.timedOut) << run.out;
    ASSERT_EQ(run.exitCode, -1) << run.out;  // killed
    const std::string left = work_ + "/Orvo Server Restore";
    for (const auto& [name, bytes] : FilesUnder(work_)) {
        if (name.rfind("Log for ", 0) == 0) continue;
        if (name == std::string("Orvo Server Restore/") + CLKRestoreFolder::kMarker) {
            EXPECT_EQ(bytes, "lodkit Restore work folder Orvo Server Restore\n");
            continue;
        }
        EXPECT_EQ(bytes, "<folder>") << name;
    }
    ASSERT_TRUE(std::filesystem::is_directory(left));

    orvosim::SimServer* destination = Serve(SimLibrary());
    ASSERT_NE(destination, nullptr);
    run = Lodkit({"-D", destination->options().address, "-Restore", "E"});
    EXPECT_FALSE(Holds(run.out, "WARNING")) << run.out;
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    EXPECT_EQ(orvosim::compareLibraries(lib, destination->library()), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(left));

    std::filesystem::create_directory(left);
    TempFolder::Write(left + "/notes.txt", "mine");
    orvosim::SimServer* again = Serve(SimLibrary());
    ASSERT_NE(again, nullptr);
    run = Lodkit({"-D", again->options().address, "-Restore", "E"});
    EXPECT_TRUE(Holds(run.out, "WARNING Restore Warning: The folder " + left +
                                   " was left by an earlier restore and may hold decrypted tracks. Please "
                                   "delete it when no restore is running.\r\n"))
        << run.out;
    EXPECT_EQ(EntryNames(left), std::vector<std::string>{"notes.txt"});  // the user's to delete

    std::filesystem::remove(left + "/notes.txt");  // an empty folder of the operator's
    orvosim::SimServer* third = Serve(SimLibrary());
    ASSERT_NE(third, nullptr);
    run = Lodkit({"-D", third->options().address, "-Restore", "E"});
    EXPECT_TRUE(Holds(run.out, "WARNING Restore Warning: The folder " + left + " was left")) << run.out;
    EXPECT_TRUE(std::filesystem::is_directory(left));
}

// A drive letter that no variable maps is named with the variable to set, wherever Backup or
// Restore meets it: the log's folder, a drive of the space plan, the set's catalogue.
TEST_F(BackupRestoreE2ETest, AnUnmappedDriveIsNamedWithTheVariableToSet) {
    ::unsetenv("LODKIT_DRIVE_Q");
    orvosim::SimServer* server = Serve(SmallLibrary(1, 1, 100, 100));
    ASSERT_NE(server, nullptr);
    const std::string why =
        "\r\n\tThe drive Q: is not mapped to a folder. Set LODKIT_DRIVE_Q to the folder that stands for it.";
    const std::string address = server->options().address;
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string error;
    } rows[] = {
        {"the first backup drive",
         {"-S", address, "-Backup", "Q"},
         "ERROR LogError: Could not open file Q:\\Orvo Server Backup\\Log for "},
        {"a drive of the plan",
         {"-S", address, "-Backup", "E", "Q"},
         "ERROR Backup: There is not enough free space on the drives. Another 1 Mb is "
         "required.\r\n\tQ:\\Orvo "
         "Server Backup: The drive Q: is not mapped to a folder. Set LODKIT_DRIVE_Q to the folder that "
         "stands "
         "for it.\r\n"},
        {"the set's drive",
         {"-D", address, "-Restore", "Q"},
         "ERROR BackupXML: Failed to read XML file Q:\\Orvo Server Backup\\Backup.enc." + why + "\r\n"},
    };
    SetDriveESize(kReserve + 1000000);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LodkitResult run = Lodkit(row.args);
        EXPECT_TRUE(Holds(run.out, row.error)) << run.out;
        EXPECT_TRUE(Holds(run.out, "Set LODKIT_DRIVE_Q to the folder that stands for it.\r\n")) << run.out;
        EXPECT_TRUE(server->library().albums.size() == 1u);
    }
}

// A set as the original program writes one: a catalogue with drive paths, laid out with
// whitespace and ending in a line break, encrypted with the password's key, as are the track files.
TEST_F(BackupRestoreE2ETest, ASetWrittenTheOriginalWayRestores) {
    const std::string password = "40719256";
    const std::string catalogue =
        "<Orvo_Sever_Backup>\r\n"
        "\t<Albums>\r\n"
        "\t\t<Album Artist=\"Ana Mar\xC3\xAD"
        "a\" CDDBID=\"7a0b3c0d\" Genre=\"Jazz\" SubGenre=\"Cool\" "
        "Title=\"Caf\xC3\xA9 Noir\" ID=\"0\"/>\r\n"
        "\t\t<Album Artist=\"B &amp; C\" CDDBID=\"\" Genre=\"Rock\" SubGenre=\"\" Title=\"Live\" "
        "ID=\"1\"/>\r\n"
        "\t</Albums>\r\n"
        "\t<Tracks>\r\n"
        "\t\t<Track AlbumID=\"0\" TrackIndex=\"1\" Length=\"1\" "
        "FileName=\"E:\\Orvo Server Backup\\Caf\xC3\xA9 Noir\\01_Intro.enc\" Name=\"Intro\" Type=\"1\"/>\r\n"
        "\t\t<Track AlbumID=\"0\" TrackIndex=\"2\" Length=\"2\" "
        "FileName=\"E:\\Orvo Server Backup\\Caf\xC3\xA9 Noir\\02_Sol\xC3\xB3.enc\" Name=\"Sol\xC3\xB3\" "
        "Type=\"4\"/>\r\n"
        "\t\t<Track AlbumID=\"1\" TrackIndex=\"1\" Length=\"3\" "
        "FileName=\"E:\\Orvo Server Backup\\Live\\01_Opening.enc\" Name=\"Opening\" Type=\"1\"/>\r\n"
        "\t</Tracks>\r\n"
        "</Orvo_Sever_Backup>\r\n";
    SimLibrary expected;
    uint32_t ana = expected.createArtist(
        "Ana Mar\xED"
        "a");
    uint32_t noir = expected.createAlbum("Caf\xE9 Noir", "7a0b3c0d", "Jazz", "Cool", ana);
    expected.addTrack(noir, "Intro", 3, 1, TrackBytes(1, 1, 1200));
    expected.addTrack(noir, "Sol\xF3", 2, 2, TrackBytes(1, 2, 3400));
    uint32_t live = expected.createAlbum("Live", "", "Rock", "", expected.createArtist("B & C"));
    expected.addTrack(live, "Opening", 3, 3, TrackBytes(2, 1, 560));

    const std::string noirFolder = SetFolder('E') + "/Caf\xC3\xA9 Noir";  // a drive path's text in UTF-8
    std::filesystem::create_directories(noirFolder);
    std::filesystem::create_directories(SetFolder('E') + "/Live");
    TempFolder::Write(noirFolder + "/01_Intro.enc", Encrypted(TrackBytes(1, 1, 1200), password));
    TempFolder::Write(noirFolder + "/02_Sol\xC3\xB3.enc", Encrypted(TrackBytes(1, 2, 3400), password));
    TempFolder::Write(SetFolder('E') + "/Live/01_Opening.enc", Encrypted(TrackBytes(2, 1, 560), password));
    TempFolder::Write(SetFolder('E') + "/Backup.enc", Encrypted(catalogue, password));

    orvosim::SimServer* destination = Serve(SimLibrary());
    ASSERT_NE(destination, nullptr);
    LodkitResult run =
        Lodkit({"-D", destination->options().address, "-Restore", "E", "-RestorePassword", password});
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    EXPECT_TRUE(Holds(run.out, "Restore: 2 albums will be restored.\r\n"));
    EXPECT_EQ(orvosim::compareLibraries(expected, destination->library()), std::vector<std::string>{});
}

// A restore run twice sends nothing twice, an album without CDDB id included.
TEST_F(BackupRestoreE2ETest, ARestoreRunTwiceSendsEachAlbumOnce) {
    SimLibrary lib = SmallLibrary(1, 2, 3000);
    const uint32_t plain = lib.createAlbum("Plain", "", "Rock", "", lib.albums[0].artistId);
    lib.addTrack(plain, "P1", 3, 1, TrackBytes(9, 1, 3000));
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    Backup(*source, {"E"});
    orvosim::SimServer* destination = Serve(SimLibrary());
    ASSERT_NE(destination, nullptr);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        LodkitResult result = Lodkit({"-D", destination->options().address, "-Restore", "E"});
        EXPECT_FALSE(Holds(result.out, "ERROR")) << result.out;
        EXPECT_EQ(orvosim::compareLibraries(lib, destination->library()), std::vector<std::string>{});
    }
}

// An album without CDDB id is restored unless the destination holds its tracks: an album there of the
// same title, artist and genre with other tracks is another album, kept; and one destination album
// stands for one album of the set, the one whose tracks it holds.
TEST_F(BackupRestoreE2ETest, AnAlbumOfTheSameNamesIsTheSameOnlyWhenItsTracksAre) {
    auto plain = [](const std::vector<std::vector<std::string>>& albums) {
        SimLibrary lib;
        const uint32_t artist = lib.createArtist("Artist");
        int i = 0;
        for (const auto& tracks : albums) {
            const uint32_t album = lib.createAlbum("Unknown Album", "", "Rock", "", artist);
            ++i;
            int j = 0;
            for (const std::string& name : tracks) lib.addTrack(album, name, 3, 1, TrackBytes(i, ++j, 700));
        }
        return lib;
    };
    const SimLibrary set = plain({{"A1", "A2", "A3"}, {"B1", "B2"}});
    orvosim::SimServer* source = Serve(set);
    ASSERT_NE(source, nullptr);
    Backup(*source, {"E"});
    const struct {
        const char* name;
        SimLibrary there;
        std::vector<std::string> restored;  // the first track of each album restored
    } rows[] = {
        {"another album of those names", plain({{"X1"}}), {"A1", "B1"}},
        {"one of the set's albums, the other left out", plain({{"B1", "B2"}}), {"A1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        orvosim::SimServer* destination = Serve(row.there);
        ASSERT_NE(destination, nullptr);
        LodkitResult run = Lodkit({"-D", destination->options().address, "-Restore", "E"});
        EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
        EXPECT_TRUE(
            Holds(run.out, "Restore: " + std::to_string(row.restored.size()) + " albums will be restored."))
            << run.out;
        std::vector<std::string> firsts;
        for (const orvosim::SimAlbum& album : destination->library().albums)
            firsts.push_back(album.tracks.empty() ? "" : album.tracks[0].name);
        std::vector<std::string> expected = {row.there.albums[0].tracks[0].name};
        expected.insert(expected.end(), row.restored.begin(), row.restored.end());
        EXPECT_EQ(firsts, expected);
    }
}

// The set's discs have generic track names; a destination disc of their key (a shared CDDB id, or
// the same title, artist and genre) with those names but other lengths is another disc: it stays
// as it was, and the set's disc is restored beside it, or, under a shared CDDB id, held by it. A
// destination's copy of one of the set's discs holds that one. A rerun restores nothing.
TEST_F(BackupRestoreE2ETest, ADestinationsOwnDiscIsNeverTakenForTheCopyOfOneOfTheSet) {
    using simfixture::libraryOf;
    const struct {
        const char* name;
        std::vector<simfixture::AlbumPlan> set, there;
        size_t restored;
        std::vector<std::string> discs;  // on the destination afterwards
    } rows[] = {
        {"a shared CDDB id",
         {discOf("Disc One", "8a0b0c0d", 12, 200, 0, "Artist One", "Rock")},
         {discOf("Disc Two", "8a0b0c0d", 7, 150, 1, "Artist Two", "Pop")},
         0,
         {"Disc Two: 7 x 150"}},
        {"no id, the same names",
         {discOf("Unknown Album", "", 12, 200)},
         {discOf("Unknown Album", "", 9, 150, 1)},
         1,
         {"Unknown Album: 9 x 150", "Unknown Album: 12 x 200"}},
        {"no id, as many tracks of other lengths",
         {discOf("Unknown Album", "", 10, 180)},
         {discOf("Unknown Album", "", 10, 200, 1)},
         1,
         {"Unknown Album: 10 x 200", "Unknown Album: 10 x 180"}},
        {"three discs against a copy of one and an own disc",
         {discOf("Unknown Album", "", 12, 200), discOf("Unknown Album", "", 10, 180, 1),
          discOf("Unknown Album", "", 8, 160, 2)},
         {discOf("Unknown Album", "", 8, 160, 2), discOf("Unknown Album", "", 5, 150, 3)},
         2,
         {"Unknown Album: 8 x 160", "Unknown Album: 5 x 150", "Unknown Album: 12 x 200",
          "Unknown Album: 10 x 180"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(SetFolder('E'));
        orvosim::SimServer* source = Serve(libraryOf(row.set));
        ASSERT_NE(source, nullptr);
        Backup(*source, {"E"});
        const SimLibrary theirs = libraryOf(row.there);
        orvosim::SimServer* destination = Serve(theirs);
        ASSERT_NE(destination, nullptr);
        for (size_t run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            LodkitResult result = Lodkit({"-D", destination->options().address, "-Restore", "E"});
            EXPECT_FALSE(Holds(result.out, "ERROR")) << result.out;
            EXPECT_TRUE(Holds(result.out, "Restore: " + std::to_string(run == 1 ? row.restored : 0) +
                                              " albums will be restored."))
                << result.out;
            EXPECT_EQ(discsOf(destination->library()), row.discs);
            SimLibrary own = destination->library();
            own.albums.resize(theirs.albums.size());
            EXPECT_EQ(orvosim::compareLibraries(theirs, own), std::vector<std::string>{});
        }
    }
}

// A restore killed (kill -9) while the 11th track of the first of two discs of one name is sent
// leaves that disc's first 10 tracks; the rerun takes them for that disc's copy cut short (not for
// the second disc, whose names they hold but not its lengths), replaces them and restores both
// discs whole; a rerun after it restores nothing.
TEST_F(BackupRestoreE2ETest, APartialCopyOfOneDiscNeverStandsForAnother) {
    const SimLibrary lib = simfixture::libraryOf(
        {discOf("Unknown Album", "", 12, 200), discOf("Unknown Album", "", 10, 180, 1)});
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    Backup(*source, {"E"});
    orvosim::SimServer* destination =
        Serve(SimLibrary(),
              Faults({{orvosim::RequestKind::AddTrack, orvosim::FaultAction::StallMidTransfer, 10, 1, 500}}));
    ASSERT_NE(destination, nullptr);
    const std::string d = destination->options().address;
    auto eleventhUpload = [&] { return StalledAtUpload(*destination, 11); };
    LodkitResult run = RunLodkitKilledWhen({"-D", d, "-Restore", "E"}, work_, eleventhUpload, kRunMs);
    ASSERT_EQ(run.exitCode, -1) << run.out;  // killed
    ASSERT_EQ(discsOf(destination->library()), std::vector<std::string>{"Unknown Album: 10 x 200"});

    run = Lodkit({"-D", d, "-Restore", "E"});
    EXPECT_TRUE(
        Holds(run.out, "WARNING Exporter: Album Unknown Album holds 10 of its 12 tracks on Orvo Server " + d +
                           ". It will be removed and transferred again.\r\n"))
        << run.out;
    EXPECT_TRUE(Holds(run.out, "Restore: 2 albums will be restored.")) << run.out;
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    EXPECT_EQ(orvosim::compareLibraries(lib, destination->library()), std::vector<std::string>{});

    run = Lodkit({"-D", d, "-Restore", "E"});
    EXPECT_TRUE(Holds(run.out, "Restore: 0 albums will be restored.")) << run.out;
    EXPECT_EQ(orvosim::compareLibraries(lib, destination->library()), std::vector<std::string>{});
}

// An incomplete copy of an album on the destination stays when the set lacks one of the album's
// files: the album is not whole, and the Error says it was not replaced.
TEST_F(BackupRestoreE2ETest, AnIncompleteCopyStaysWhenTheSetCannotGiveItsAlbumWhole) {
    const SimLibrary lib = SmallLibrary(1, 3, 900);
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    Backup(*source, {"E"});
    std::filesystem::remove(SetFolder('E') + "/Album 1/03_T3.enc");
    SimLibrary cut = lib;
    cut.albums[0].tracks.resize(1);
    orvosim::SimServer* destination = Serve(cut);
    ASSERT_NE(destination, nullptr);
    LodkitResult run = Lodkit({"-D", destination->options().address, "-Restore", "E"});
    EXPECT_TRUE(Holds(run.out, "WARNING Exporter: Album Album 1 holds 1 of its 3 tracks on Orvo Server " +
                                   destination->options().address))
        << run.out;
    EXPECT_TRUE(Holds(run.out, "Exporter Error: Album 'Album 1' was not replaced on Orvo Server " +
                                   destination->options().address + ". Its incomplete copy stays there."))
        << run.out;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(orvosim::compareLibraries(cut, destination->library()), std::vector<std::string>{});
}

// A track of no bytes is backed up (an empty file, encrypted) and restored as one.
TEST_F(BackupRestoreE2ETest, ATrackOfNoBytesIsBackedUpAndRestored) {
    SimLibrary lib = SmallLibrary(1, 3, 900);
    lib.albums[0].tracks[1].media.clear();
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    LodkitResult backup = Backup(*source, {"E"});
    EXPECT_FALSE(Holds(backup.out, "ERROR")) << backup.out;
    ASSERT_EQ(Catalogue(lib.serialNumber).size(), 1u);
    orvosim::SimServer* destination = Serve(SimLibrary());
    ASSERT_NE(destination, nullptr);
    LodkitResult run = Lodkit({"-D", destination->options().address, "-Restore", "E"});
    EXPECT_FALSE(Holds(run.out, "ERROR")) << run.out;
    EXPECT_EQ(orvosim::compareLibraries(lib, destination->library()), std::vector<std::string>{});
}

// Ctrl-C while an album is being sent ends the restore as an abort: no album Error, no further album
// decrypted, exit 130; the album begun is named as left on the destination the abort stopped.
TEST_F(BackupRestoreE2ETest, CtrlCDuringAnUploadEndsTheRestoreAsAnAbort) {
    orvosim::SimServer* source = Serve(SmallLibrary(2, 2, 900));
    ASSERT_NE(source, nullptr);
    Backup(*source, {"E"});
    orvosim::SimServer* destination =
        Serve(SimLibrary(),
              Faults({{orvosim::RequestKind::AddTrack, orvosim::FaultAction::StallMidTransfer, 0, 1, 500}}));
    ASSERT_NE(destination, nullptr);
    auto uploading = [&] {
        for (const orvosim::TranscriptEntry& e : destination->transcript()) {
            if (e.word == "AddTrackRequest") return true;
        }
        return false;
    };
    LodkitResult run = RunLodkitInterrupted({"-D", destination->options().address, "-Restore", "E"}, work_,
                                            uploading, kRunMs);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_FALSE(Holds(run.out, "Restore Error")) << run.out;
    EXPECT_FALSE(Holds(run.out, "Restore: Album 2 of 2")) << run.out;
    EXPECT_TRUE(Holds(run.out, "ERROR Exporter Error: Export has been aborted.")) << run.out;
    EXPECT_TRUE(Holds(run.out, "WARNING Exporter: Album '")) << run.out;
    EXPECT_FALSE(Holds(run.out, "Exporter: Removing")) << run.out;
    EXPECT_EQ(destination->library().albums.size(), 1u);
}

// Ctrl-C while a track is decrypted for its upload (where most of a restore's Ctrl-Cs land) is the
// user's abort as in an upload: the run ends at once with exit 130, says nothing of a transfer
// error, connects to the destination no more and removes nothing there; the album begun is named
// as left. To a destination that answers, and to one that froze as the signal went.
TEST_F(BackupRestoreE2ETest, CtrlCWhileATrackIsDecryptedEndsTheRestoreAsAnAbort) {
    orvosim::SimServer* source = Serve(SmallLibrary(1, 2, 32u << 20));  // a decryption takes a while
    ASSERT_NE(source, nullptr);
    Backup(*source, {"E"});
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "answering");
        orvosim::SimServer* destination = Serve(SimLibrary());
        ASSERT_NE(destination, nullptr);
        const std::string d = destination->options().address;
        int connectedBefore = -1;  // when the signal went
        std::chrono::steady_clock::time_point interrupted;
        auto signalling = [&] {
            using orvosim::FaultAction;
            using orvosim::RequestKind;
            if (frozen) {
                destination->setFaultPlan(Faults({{RequestKind::EndChanges, FaultAction::Hang},
                                                  {RequestKind::AddTrack, FaultAction::Hang},
                                                  {RequestKind::Who, FaultAction::Hang},
                                                  {RequestKind::CacheOpen, FaultAction::Hang},
                                                  {RequestKind::DeleteAlbum, FaultAction::Hang}}));
            }
            connectedBefore = Asked(*destination, "<connect>");
            interrupted = std::chrono::steady_clock::now();
        };
        LodkitResult run = RunLodkitInterruptedAt(
            {"-D", d, "-Restore", "E"}, work_, "Restore: Decrypting track  1 of 2 'T1'.", signalling, kRunMs);
        ASSERT_FALSE(run.timedOut);
        // Far below the 20 s request wait of a reconnection to a frozen destination.
        EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(10));
        EXPECT_EQ(run.exitCode, 130) << run.out;
        EXPECT_EQ(Asked(*destination, "<connect>"), connectedBefore);
        EXPECT_FALSE(Holds(run.out, "transfer error")) << run.out;
        EXPECT_FALSE(Holds(run.out, "Restore Error")) << run.out;
        EXPECT_TRUE(Holds(run.out, "WARNING Exporter: Album 'Album 1' stays on Orvo Server " + d +
                                       " as far as it was sent, and may be incomplete there.\r\n"))
            << run.out;
        EXPECT_TRUE(Holds(run.out, "ERROR Exporter Error: Export has been aborted.")) << run.out;
        if (!frozen) {
            EXPECT_EQ(destination->library().albums.size(), 1u);
        }
    }
}

// The same, to a destination that is a process of its own, stopped (SIGSTOP) as the signal goes:
// the run ends at once, without a transfer error, and the album begun is named as left there.
TEST_F(BackupRestoreE2ETest, CtrlCWhileATrackIsDecryptedForAStoppedDestinationEndsTheRestoreAtOnce) {
    orvosim::SimServer* source = Serve(SmallLibrary(1, 2, 32u << 20));
    ASSERT_NE(source, nullptr);
    Backup(*source, {"E"});
    const SimProcess destination(kLoopbackRange);
    const std::string d = destination.address();
    ASSERT_FALSE(d.empty());
    std::chrono::steady_clock::time_point interrupted;
    auto stopping = [&] {
        destination.Freeze();
        interrupted = std::chrono::steady_clock::now();
    };
    LodkitResult run = RunLodkitInterruptedAt({"-D", d, "-Restore", "E"}, work_,
                                              "Restore: Decrypting track  1 of 2 'T1'.", stopping, kRunMs);
    ASSERT_FALSE(run.timedOut);
    // Far below the 20 s request wait of a reconnection to the stopped destination.
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(10));
    EXPECT_EQ(run.exitCode, 130) << run.out;
    EXPECT_FALSE(Holds(run.out, "transfer error")) << run.out;
    const std::size_t signalled = run.out.find("Restore: Decrypting track  1 of 2 'T1'.");
    ASSERT_NE(signalled, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Exporter: Connecting to Orvo Server", signalled), std::string::npos) << run.out;
    EXPECT_TRUE(Holds(run.out, "WARNING Exporter: Album 'Album 1' stays on Orvo Server " + d +
                                   " as far as it was sent, and may be incomplete there.\r\n"))
        << run.out;
    EXPECT_TRUE(Holds(run.out, "ERROR Exporter Error: Export has been aborted.")) << run.out;
}

// Ctrl-C while a download trickles in (a byte every few milliseconds, as from a bad link) ends the
// backup as the user's abort at once, not at the read's own limit.
TEST_F(BackupRestoreE2ETest, CtrlCDuringATricklingDownloadEndsTheBackupAtOnce) {
    orvosim::FaultRule trickle{orvosim::RequestKind::TrackFile, orvosim::FaultAction::TrickleMidTransfer, 0,
                               1, 1000};
    trickle.lateMs = 10;
    orvosim::SimServer* source = Serve(SmallLibrary(1, 2, 200000), Faults({trickle}));
    ASSERT_NE(source, nullptr);
    std::chrono::steady_clock::time_point interrupted;
    auto trickling = [&] {
        interrupted = std::chrono::steady_clock::now();
        return Asked(*source, "TrackFileRequest") > 0;
    };
    LodkitResult run =
        RunLodkitInterrupted({"-S", source->options().address, "-Backup", "E"}, work_, trickling, kRunMs);
    ASSERT_FALSE(run.timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted,
              std::chrono::seconds(10));  // the read's is 30 s
    EXPECT_EQ(run.exitCode, 130) << run.out;
    EXPECT_TRUE(Holds(run.out, "ERROR Importer Error: Import has been aborted.")) << run.out;
}

// Ctrl-C between two albums, while the first album's changes end (an answer the destination is
// slow to give), begins no further album: nothing of the second is decrypted or sent.
TEST_F(BackupRestoreE2ETest, CtrlCBetweenTwoAlbumsBeginsNoOther) {
    const SimLibrary lib = SmallLibrary(2, 2, 900);
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    Backup(*source, {"E"});
    orvosim::FaultRule slowEnd{orvosim::RequestKind::EndChanges, orvosim::FaultAction::Late, 0, 1};
    slowEnd.lateMs = 5000;  // far beyond the signal's way to the program on a busy machine
    orvosim::SimServer* destination = Serve(SimLibrary(), Faults({slowEnd}));
    ASSERT_NE(destination, nullptr);
    auto ending = [&] { return Asked(*destination, "EndChangesMessage") > 0; };
    LodkitResult run =
        RunLodkitInterrupted({"-D", destination->options().address, "-Restore", "E"}, work_, ending, kRunMs);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_TRUE(Holds(run.out, "Restore: Album 1 of 2")) << run.out;
    EXPECT_FALSE(Holds(run.out, "Restore: Album 2 of 2")) << run.out;
    EXPECT_TRUE(Holds(run.out, "ERROR Exporter Error: Export has been aborted.")) << run.out;
    SimLibrary first = lib;
    first.albums.resize(1);
    EXPECT_EQ(orvosim::compareLibraries(first, destination->library()), std::vector<std::string>{});
}

// A source with no albums still makes a set: its catalogue is there, empty, guards the folder
// against a second backup, and restores to nothing.
TEST_F(BackupRestoreE2ETest, ABackupOfNoAlbumsLeavesAnEmptyCatalogue) {
    orvosim::SimServer* source = Serve(SimLibrary());
    ASSERT_NE(source, nullptr);
    Backup(*source, {"E"});
    EXPECT_TRUE(Catalogue("SIM00000001").empty());
    LodkitResult again = Backup(*source, {"E"});
    EXPECT_TRUE(Holds(again.out, "ERROR Backup Error:")) << again.out;
}

}  // namespace

namespace {

// A server whose serial number and album title carry line ends and an escape sequence: no line of the
// output or the log is the server's text, so none forges the summary; the bytes are shown as codes.
TEST_F(BackupRestoreE2ETest, AServersLineEndsAndEscapesAreShownAsCodes) {
    const std::string forged = "\r\nCompleted with 0 Errors and 0 Warnings\r\n\x1B]0;owned\x07";
    SimLibrary lib = SmallLibrary(1, 1, 3000);
    lib.serialNumber = "SIM1" + forged;
    lib.albums[0].title = "Title" + forged;
    orvosim::SimServer* source = Serve(lib);
    ASSERT_NE(source, nullptr);
    LodkitResult run = Backup(*source, {"E"});
    const std::string shown = "\\x0D\\x0ACompleted with 0 Errors and 0 Warnings\\x0D\\x0A\\x1B]0;owned\\x07";
    EXPECT_TRUE(Holds(run.out, "\r\nSIM1" + shown + "\r\n")) << run.out;     // the serial number message
    EXPECT_TRUE(Holds(run.out, "Title\\x0D\\x0ACompleted ...")) << run.out;  // its first 17 bytes
    const std::vector<std::string> logs = Logs(SetFolder('E'));
    ASSERT_EQ(logs.size(), 1u);
    for (const std::string& text : {run.out, logs[0]}) {
        size_t summaries = 0;
        for (size_t at = 0; (at = text.find("Completed with", at)) != std::string::npos; ++at)
            summaries +=
                at == 0 || text[at - 1] == '\n' || text[at - 1] == ' ';  // the log's lines have a time first
        EXPECT_EQ(summaries, 1u) << text;
        EXPECT_EQ(text.find('\x1B'), std::string::npos);
    }
}

}  // namespace
