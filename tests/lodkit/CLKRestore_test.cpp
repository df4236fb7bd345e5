// The Restore command against simulated destination servers, from backup sets written here as the
// Backup command lays them out: the catalogue's path, decrypted names, the restore drive's free
// space, a restore with its messages, passwords, the plain set, a missing track file, too little
// space, the largest album's size and lengths no track file can hold, albums the destination holds,
// a failed album, aborts (while the catalogue is read and while an album is sized), a catalogue
// outside every set, and names from the catalogue that try to leave the private folder or the set.
#include "commands/CLKRestore.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BackupFixture.h"
#include "LibraryCompare.h"
#include "ScopedEnv.h"
#include "SocketTimeout.h"
#include "backupset/CBackupXMLException.h"
#include "backupset/COrvoEncryptException.h"
#include "commands/CLKRestoreFolder.h"
#include "engines/CLKExporterException.h"

namespace {

using orvosim::SimLibrary;

class CLKRestoreTest : public BackupTest {
  protected:
    static constexpr const char* kSetFolder = "E:\\Orvo Server Backup";

    // Writes lib's albums as a backup set on drive E, each track file encrypted with password
    // (plain when password is empty, with the plain catalogue "Backup.xml"), and returns the
    // catalogue's albums.
    CAlbumList MakeSet(const SimLibrary& lib, const std::string& password) {
        std::filesystem::create_directories(Host('E') + "/Orvo Server Backup");
        CAlbumList albums;
        for (const orvosim::SimAlbum& served : lib.albums) {
            CAlbum album;
            album.SetTitle(served.title);
            album.SetArtist(lib.findArtist(served.artistId)->name);
            album.SetGenre(served.genre);
            album.SetCDDBID(served.cddbId);
            std::filesystem::create_directory(Host('E') + "/Orvo Server Backup/" + served.title);
            for (size_t j = 0; j < served.tracks.size(); ++j) {
                const orvosim::SimTrack& t = served.tracks[j];
                CTrack track;
                track.SetName(t.name);
                track.SetType(t.format == 2 ? 4 : 1);
                track.SetLength(static_cast<int>(t.lengthSeconds));
                track.SetHasMedia(true);
                const std::string file = std::string(kSetFolder) + "\\" + served.title + "\\0" +
                                         std::to_string(j + 1) + "_" + t.name +
                                         (password.empty() ? ".mp3" : ".enc");
                track.SetMediaFileName(file);
                if (password.empty()) {
                    TempFolder::Write(HostPath(file), t.media);
                } else {
                    WriteEncrypted(file, t.media, password);
                }
                album.GetTracks().push_back(track);
            }
            albums.push_back(album);
        }
        WriteCatalogue(albums, password);
        return albums;
    }
    // Writes the catalogue of albums into the set, encrypted with password (plain when empty).
    void WriteCatalogue(const CAlbumList& albums, const std::string& password) {
        CBackupXML xml;
        xml.CreateDocument(albums);
        xml.SaveDocument(scratch_ / "catalogue.xml");
        const std::string plain = TempFolder::Read(scratch_ / "catalogue.xml");
        if (password.empty()) {
            TempFolder::Write(Host('E') + "/Orvo Server Backup/Backup.xml", plain);
        } else {
            WriteEncrypted(std::string(kSetFolder) + "\\Backup.enc", plain, password);
        }
    }
    // Starts an empty destination with serial number serial, or fails the test.
    void Serve(const std::string& serial = "DEST-0001", SimLibrary lib = SimLibrary(),
               orvosim::FaultPlan faults = orvosim::FaultPlan()) {
        lib.serialNumber = serial;
        destination_ = Start(std::move(lib), std::move(faults));
        ASSERT_NE(destination_, nullptr);
    }
    // Restores the set on drive E to the destination, with the restore drive R.
    void Run(const std::string& password = "", bool decrypt = true) {
        Prepare(restore_, decrypt, password);
        restore_.Run();
    }
    // Sets restore to restore the set on drive E to the destination, with the restore drive R.
    void Prepare(CLKRestore& restore, bool decrypt = true, const std::string& password = "") {
        restore.SetDecrypt(decrypt);
        restore.SetBackupDrive("E");
        restore.SetDestination(destination_->options().address);
        restore.SetPassword(password);
        restore.SetRestoreDrive("R");
    }
    // The differences between lib and what the destination holds.
    std::vector<std::string> Differences(const SimLibrary& lib) const {
        return orvosim::compareLibraries(lib, destination_->library());
    }

    EngineSink sink_;
    CLKRestore restore_{sink_};
    orvosim::SimServer* destination_ = nullptr;
};

// Answers the abort question from its second asking after the connection's last message on: the
// exporter asks once right after that message; what asks next (the catalogue's decryption after
// every chunk, its read and parse between their pieces) ends the restore.
class AbortAfterConnectSink : public EngineSink {
  public:
    bool IsAborted() override {
        if (lines.empty() || lines.back() != "I Exporter: Connection completed.") return false;
        return ++asked > 1;
    }
    int asked = 0;
};

TEST(CLKRestoreFileTest, TheCatalogueOfABackupDrive) {
    const struct {
        const char* drive;
        bool decrypt;
        const char* file;
    } rows[] = {
        {"D", true, "D:\\Orvo Server Backup\\Backup.enc"},
        {"D:", true, "D:\\Orvo Server Backup\\Backup.enc"},
        {"D:\\Music\\Old", true, "D:\\Orvo Server Backup\\Backup.enc"},
        {"D", false, "D:\\Orvo Server Backup\\Backup.xml"},
        {"/media/usb1", true, "/media/usb1/Orvo Server Backup/Backup.enc"},
        {"", true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.drive);
        EngineSink sink;
        CLKRestore restore(sink);
        restore.SetDecrypt(row.decrypt);
        restore.SetBackupDrive(row.drive);
        EXPECT_EQ(restore.GetBackupFile(), row.file);
    }
}

TEST(CLKRestoreFileTest, DecryptedNamesAreOneSafeComponent) {
    const struct {
        const char* backedUp;
        int type;
        const char* name;
    } rows[] = {
        {"E:\\Orvo Server Backup\\Abbey Road\\01_Come Together.enc", 1, "01_Come Together.mp3"},
        {"E:\\Orvo Server Backup\\Abbey Road\\01_Come Together.enc", 4, "01_Come Together.wav"},
        {"E:\\Orvo Server Backup\\A\\Vol.5", 7, "Vol.mp3"},
        {"E:\\Orvo Server Backup\\A\\..", 1, "_.mp3"},
        {"E:\\Orvo Server Backup\\A\\...enc", 1, "._.mp3"},
        {"..\\..\\Windows\\system.ini", 1, "system.mp3"},
        {"E:\\x\\a/b", 1, "b.mp3"},
        {"E:\\x\\", 1, "_.mp3"},
        {"", 1, "_.mp3"},
        {"E:\\x\\name ending in a blank .enc", 1, "name ending in a blank_.mp3"},
        {"E:\\x\\what: <a>|\"b\"*?.enc", 1, "what_ _a___b___.mp3"},
        {"/media/usb1/Orvo Server Backup/\xD0\x9F/01_\xC3\xA9t\xC3\xA9.enc", 1, "01_\xE9t\xE9.mp3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.backedUp);
        EXPECT_EQ(CLKRestore::DecryptedName(row.backedUp, row.type), row.name);
    }
    const std::string longName = "E:\\x\\" + std::string(80, 'n') + ".enc";
    EXPECT_EQ(CLKRestore::DecryptedName(longName, 1), std::string(50, 'n') + ".mp3");
}

TEST_F(CLKRestoreTest, TheRestoreDrivesFreeSpace) {
    std::string cwd;
    ASSERT_TRUE(platform::CurrentFolder(&cwd));
    const struct {
        const char* name;
        const char* drive;
        bool readable;
        std::string kept;
        std::string asked;
        uint64_t free;
    } rows[] = {
        {"a lone letter", "R", true, "R:", "R:", 123456},
        {"a path on a drive: its root", "R:\\Temp\\Restore", true, "R:\\Temp\\Restore", "R:\\", 123456},
        {"none: the current folder", "", true, cwd, cwd, 123456},
        {"the root folder", "/", true, "/", "/", 123456},
        {"the current folder", ".", true, ".", ".", 123456},
        {"unreadable", "R", false, "R:", "R:", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> asked;
        platform::SetFreeSpaceFunction([&](const std::string& path, uint64_t* bytes) {
            asked.push_back(path);
            *bytes = 123456;
            return row.readable ? platform::Status() : platform::Status(EIO, "gone");
        });
        restore_.SetRestoreDrive(row.drive);
        EXPECT_EQ(restore_.GetRestoreDriveFreeSpace(), row.free);
        EXPECT_EQ(restore_.GetRestoreDrive(), row.kept);
        EXPECT_EQ(asked, std::vector<std::string>{row.asked});
    }
}

// The destination's serial number is the password. A user's file on the restore drive with the
// name of a decrypted file, and a folder with the private folder's name that holds something, stay
// as they were, the folder named in a warning as one an earlier restore may have left; the set is
// not written to.
TEST_F(CLKRestoreTest, RestoresASetToAnEmptyServer) {
    const SimLibrary lib = SmallLibrary(2, 2, 3000);
    MakeSet(lib, "DEST-0001");
    Serve("DEST-0001");
    TempFolder::Write(Host('R') + "/01_T1.mp3", "the user's own");
    std::filesystem::create_directory(Host('R') + "/Orvo Server Restore");
    TempFolder::Write(Host('R') + "/Orvo Server Restore/notes.txt", "mine");
    const auto restoreDrive = FilesUnder(Host('R'));
    const auto set = FilesUnder(Host('E'));
    Run();

    EXPECT_TRUE(sink_.errors.empty()) << sink_.errors.front();
    EXPECT_EQ(sink_.warnings,
              std::vector<std::string>{"Restore Warning: The folder R:\\Orvo Server Restore was "
                                       "left by an earlier restore and may hold decrypted "
                                       "tracks. Please delete it when no restore is running."});
    EXPECT_EQ(Differences(lib), std::vector<std::string>{});
    const std::vector<std::string> expected = {
        "I Restore: Starting restore using E:\\Orvo Server Backup\\Backup.enc.",
        "I Restore: 2 albums will be restored.",
        "I Restore: Album 1 of 2 'Album 1'.",
        "I Restore: Decrypting track  1 of 2 'T1'.",
        "I Restore: Decrypting track  2 of 2 'T2'.",
        "I Restore: Album 2 of 2 'Album 2'.",
        "I Restore: Decrypting track  1 of 2 'T1'.",
        "I Restore: Decrypting track  2 of 2 'T2'.",
    };
    EXPECT_EQ(sink_.Lines("I Restore:"), expected);
    EXPECT_LT(sink_.Find("I Restore: Album 1 of 2 'Album 1'."),
              sink_.Find("I Exporter: Creating album 'Album 1'."));
    EXPECT_LT(sink_.Find("H DEST-0001"),
              sink_.Find("I Exporter: Connected to Orvo Server : Serial Number - DEST-0001."));
    EXPECT_EQ(FilesUnder(Host('R')), restoreDrive);
    EXPECT_EQ(FilesUnder(Host('E')), set);
}

TEST_F(CLKRestoreTest, AGivenPasswordOrTheSerialNumber) {
    const struct {
        const char* name;
        const char* setPassword;
        const char* given;
        int code;  // of the CBackupXMLException that leaves Run; 0: restored
    } rows[] = {
        {"the given password", "40719256", "40719256", 0},
        {"the serial number in place of the set's password", "40719256", "", 10},
        {"a wrong password", "40719256", "40719257", 10},
    };
    const SimLibrary lib = SmallLibrary(1, 2, 500);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MakeSet(lib, row.setPassword);
        Serve("DEST-0001");
        EngineSink sink;
        CLKRestore restore(sink);
        restore.SetBackupDrive("E");
        restore.SetDestination(destination_->options().address);
        restore.SetPassword(row.given);
        restore.SetRestoreDrive("R");
        std::string text;
        EXPECT_EQ(CodeOf<CBackupXMLException>([&] { restore.Run(); }, &text), row.code);
        if (row.code == 0) {
            EXPECT_EQ(Differences(lib), std::vector<std::string>{});
        } else {
            EXPECT_EQ(text,
                      "BackupXML: Failed to read XML file E:\\Orvo Server Backup\\Backup.enc.\r\n\tThe "
                      "catalogue does not decrypt to XML: the password may be wrong. Without "
                      "-RestorePassword the password is the destination's serial number; a set backed up "
                      "from another server needs that server's serial number, given with "
                      "-RestorePassword.");
            EXPECT_TRUE(destination_->library().albums.empty());
        }
        EXPECT_TRUE(std::filesystem::is_empty(Host('R')));  // the private folder is gone
        destination_->stop();
    }
}

TEST_F(CLKRestoreTest, WithoutDecryptingThePlainSetIsUploadedAsItIs) {
    const SimLibrary lib = SmallLibrary(2, 1, 700);
    MakeSet(lib, "");
    Serve();
    const auto set = FilesUnder(Host('E'));
    Run("", false);
    EXPECT_TRUE(sink_.errors.empty()) << sink_.errors.front();
    EXPECT_EQ(sink_.Lines("I Restore:"), (std::vector<std::string>{"I Restore: Starting restore using "
                                                                   "E:\\Orvo Server Backup\\Backup.xml.",
                                                                   "I Restore: 2 albums will be restored."}));
    EXPECT_EQ(Differences(lib), std::vector<std::string>{});
    EXPECT_EQ(FilesUnder(Host('E')), set);
    EXPECT_TRUE(std::filesystem::is_empty(Host('R')));
}

// The second track's file is missing: an error names it, and the track goes as a placeholder that
// the exporter removes again, so the album arrives without it. The placeholder is made in the
// private folder: nothing is written into the set, whether it is decrypted or not.
TEST_F(CLKRestoreTest, AMissingTrackFileIsAnErrorAndThatTrackGoesWithoutMedia) {
    for (bool decrypt : {true, false}) {
        SCOPED_TRACE(decrypt ? "decrypted" : "plain");
        SimLibrary lib = SmallLibrary(2, 2, 900);
        MakeSet(lib, decrypt ? "DEST-0001" : "");
        const std::string missing = std::string("Album 1/02_T2.") + (decrypt ? "enc" : "mp3");
        std::filesystem::remove(Host('E') + "/Orvo Server Backup/" + missing);
        Serve("DEST-0001");
        FolderWatch set({Host('E')});
        EngineSink sink;
        CLKRestore restore(sink);
        Prepare(restore, decrypt);
        restore.Run();
        EXPECT_EQ(sink.errors,
                  std::vector<std::string>{"Restore Error: Track 2 - T2 could not be restored.\r\n"
                                           "The backup file E:\\Orvo Server Backup\\Album 1\\02_T2." +
                                           std::string(decrypt ? "enc" : "mp3") + " is missing."});
        lib.albums[0].tracks.pop_back();
        EXPECT_EQ(Differences(lib), std::vector<std::string>{});
        EXPECT_EQ(Count(*destination_, "AddTrackRequest"), 4);  // the placeholder too
        EXPECT_EQ(set.Changes(), std::vector<std::string>{});
        EXPECT_TRUE(std::filesystem::is_empty(Host('R')));
        destination_->stop();
        std::filesystem::remove_all(Host('E') + "/Orvo Server Backup");
    }
}

// The largest album's backed-up files take 3000 bytes (2 KiB); the restore drive has 2047 bytes.
TEST_F(CLKRestoreTest, TooLittleSpaceOnTheRestoreDriveStopsBeforeAnyAlbum) {
    for (bool decrypt : {true, false}) {
        SCOPED_TRACE(decrypt);
        MakeSet(SmallLibrary(2, 2, 1500), decrypt ? "DEST-0001" : "");
        Serve("DEST-0001");
        SetDriveSize('R', 2047);
        EngineSink sink;
        CLKRestore restore(sink);
        restore.SetDecrypt(decrypt);
        restore.SetBackupDrive("E");
        restore.SetDestination(destination_->options().address);
        restore.SetRestoreDrive("R");
        restore.Run();
        EXPECT_EQ(sink.errors,
                  std::vector<std::string>{"Restore Error: Not enough space on 'R:'to decrypt the "
                                           "backup. A minimum space of 2 Kb required only 1 Kb free."});
        EXPECT_TRUE(sink.Lines("I Restore: Album").empty());
        EXPECT_TRUE(destination_->library().albums.empty());
        EXPECT_TRUE(std::filesystem::is_empty(Host('R')));
        destination_->stop();
    }
}

// The largest album counts the files of the tracks that will be sent, by their sizes: a track
// without media, one whose length no track file can hold, and one whose file is missing count
// nothing (no length is estimated), however long the catalogue says they are.
TEST_F(CLKRestoreTest, TheLargestAlbumCountsOnlyTheFilesToSend) {
    CAlbumList albums = MakeSet(SmallLibrary(2, 4, 1000), "DEST-0001");
    CTrackList& first = albums[0].GetTracks();
    first[0].SetHasMedia(false);
    first[0].SetLength(3311311);  // 38 days
    first[0].SetType(4);
    first[1].SetLength(-1);
    first[2].SetLength(0x7FFFFFFF);
    std::filesystem::remove(HostPath(albums[1].GetTracks()[3].GetMedia().GetFileName()));
    EXPECT_EQ(restore_.AlbumSize(albums[0]), 1000u);
    albums[1].GetTracks()[2].SetLength(268435);  // what a file can hold at the lowest rate, and no more
    EXPECT_EQ(restore_.AlbumSize(albums[1]), 3000u);
    albums[1].GetTracks()[2].SetLength(268436);
    EXPECT_EQ(restore_.AlbumSize(albums[1]), 2000u);
    EXPECT_TRUE(sink_.lines.empty());  // nothing reported while sizing
}

// A track without media with a length far beyond any track file, as a damaged catalogue holds, no
// longer keeps the restore from its drive; a track with media and such a length is an error naming
// it, and goes without its file. Nothing else of the album is lost.
TEST_F(CLKRestoreTest, ALengthNoTrackFileCanHoldIsAnErrorAndBlocksNothing) {
    for (bool decrypt : {true, false}) {
        SCOPED_TRACE(decrypt ? "decrypted" : "plain");
        SimLibrary lib = SmallLibrary(1, 4, 1500);
        CAlbumList albums = MakeSet(lib, decrypt ? "DEST-0001" : "");
        CTrackList& tracks = albums[0].GetTracks();
        tracks[1].SetHasMedia(false);
        tracks[1].SetLength(3311311);
        tracks[1].SetType(4);
        tracks[2].SetLength(300000);
        WriteCatalogue(albums, decrypt ? "DEST-0001" : "");
        Serve("DEST-0001");
        SetDriveSize('R', 10000);
        EngineSink sink;
        CLKRestore restore(sink);
        Prepare(restore, decrypt);
        restore.Run();
        EXPECT_EQ(sink.errors,
                  std::vector<std::string>{"Restore Error: Track 3 - T3 could not be restored.\r\n"
                                           "The backup file " +
                                           tracks[2].GetMedia().GetFileName() +
                                           " is missing.\r\n\tThe catalogue gives the track a "
                                           "length of 300000 seconds, more than a track file can "
                                           "hold."});
        lib.albums[0].tracks.erase(lib.albums[0].tracks.begin() + 1, lib.albums[0].tracks.begin() + 3);
        EXPECT_EQ(Differences(lib), std::vector<std::string>{});
        destination_->stop();
        std::filesystem::remove_all(Host('E') + "/Orvo Server Backup");
    }
}

// The abort is asked while an album is sized, every few thousand tracks.
TEST_F(CLKRestoreTest, SizingAsksForTheAbort) {
    class CountingSink : public EngineSink {
      public:
        bool IsAborted() override {
            ++asked;
            return EngineSink::IsAborted();
        }
        int asked = 0;
    };
    CAlbum album;
    for (int t = 0; t < 9000; ++t) {
        CTrack track;
        track.SetHasMedia(true);
        track.SetMediaFileName("E:\\Orvo Server Backup\\none.enc");
        album.GetTracks().push_back(track);
    }
    CountingSink counting;
    CLKRestore restore(counting);
    EXPECT_EQ(restore.AlbumSize(album), 0u);
    EXPECT_GE(counting.asked, 2);
    counting.aborted = true;
    EXPECT_EQ(CodeOf<CLKExporterException>([&] { restore.AlbumSize(album); }), 1);
}

// The room is checked album by album as each comes: the first album starts before any file of a
// later one is opened, and the restore stops, with the room that album needs, at the first album
// whose files take more than the restore drive had free; the albums before it are restored.
TEST_F(CLKRestoreTest, TheRoomIsCheckedForEachAlbumAsItComes) {
    // Counts the openings of files in one folder until the first album begins.
    class FirstAlbumSink : public EngineSink {
      public:
        explicit FirstAlbumSink(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
            EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN), 0);
        }
        ~FirstAlbumSink() override { ::close(fd_); }
        void Info(const std::string& text) override {
            EngineSink::Info(text);
            if (text.rfind("Restore: Album 1 of", 0) != 0) return;
            alignas(inotify_event) char buffer[4096];
            for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
                for (char* at = buffer; at < buffer + n;
                     at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
                    ++openedBefore;
            }
        }
        int openedBefore = 0;  // in the folder, before the first album began

      private:
        int fd_;
    };
    const SimLibrary lib = SmallLibrary(3, 2, 1500);
    CAlbumList albums = MakeSet(lib, "DEST-0001");
    for (const CTrack& track : albums[1].GetTracks())  // the second album takes 8000 bytes
        WriteEncrypted(track.GetMedia().GetFileName(), std::string(4000, 'x'), "DEST-0001");
    Serve("DEST-0001");
    SetDriveSize('R', 6000);
    FirstAlbumSink sink(Host('E') + "/Orvo Server Backup/Album 2");
    CLKRestore restore(sink);
    Prepare(restore);
    restore.Run();
    EXPECT_EQ(sink.openedBefore, 0);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].rfind("Restore Error: Not enough space on 'R:'to decrypt the backup. A minimum "
                                   "space of 7 Kb required only ",
                                   0),
              0u)
        << sink.errors[0];
    EXPECT_TRUE(sink.Lines("I Restore: Album 2").empty());
    SimLibrary first = lib;
    first.albums.resize(1);
    EXPECT_EQ(Differences(first), std::vector<std::string>{});
}

// The user aborts once the destination is connected, while a plain catalogue of several pieces is
// read: the restore ends there, before the destination's albums are even looked at.
TEST_F(CLKRestoreTest, AnAbortWhileThePlainCatalogueIsReadEndsTheRestore) {
    CAlbumList albums(1);
    for (int t = 0; t < 8000; ++t) {
        CTrack track;
        track.SetName("A track of a long name, number " + std::to_string(t));
        track.SetHasMedia(true);
        track.SetMediaFileName("E:\\Orvo Server Backup\\Album\\" + std::to_string(t) + ".mp3");
        albums[0].GetTracks().push_back(track);
    }
    std::filesystem::create_directories(Host('E') + "/Orvo Server Backup");
    WriteCatalogue(albums, "");
    ASSERT_GT(std::filesystem::file_size(Host('E') + "/Orvo Server Backup/Backup.xml"),
              CBackupXML::kParsePieceBytes);
    Serve("DEST-0001");
    AbortAfterConnectSink sink;
    CLKRestore restore(sink);
    Prepare(restore, false);
    EXPECT_EQ(CodeOf<CLKExporterException>([&] { restore.Run(); }), 1);
    EXPECT_EQ(sink.lines.back(), "I Exporter: Connection completed.");
    EXPECT_EQ(sink.asked, 2);
    EXPECT_TRUE(destination_->library().albums.empty());
    EXPECT_TRUE(std::filesystem::is_empty(Host('R')));
}

// A catalogue whose path names no set (a relative one, where the current folder has gone) is
// refused, not read from wherever the name leads.
TEST_F(CLKRestoreTest, ACatalogueOutsideEverySetIsRefused) {
    const ScopedCurrentFolder back;
    const std::string gone = scratch_ / "gone";
    std::filesystem::create_directories(gone + "/Orvo Server Backup");
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    std::filesystem::remove_all(gone);
    Serve("DEST-0001");
    EngineSink sink;
    CLKRestore restore(sink);
    restore.SetDecrypt(false);
    restore.SetBackupDrive(".");
    restore.SetDestination(destination_->options().address);
    restore.SetRestoreDrive("R");
    EXPECT_EQ(restore.GetBackupFile(), "Orvo Server Backup\\Backup.xml");
    std::string text;
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] { restore.Run(); }, &text), 9);
    EXPECT_EQ(text,
              "BackupXML: Failed to read XML file Orvo Server Backup\\Backup.xml.\r\n\tThe file does not lie "
              "in a folder \"Orvo Server Backup\".");
    EXPECT_TRUE(destination_->library().albums.empty());
}

TEST_F(CLKRestoreTest, AnAlbumTheDestinationHoldsIsNotCounted) {
    const SimLibrary lib = SmallLibrary(3, 1, 400);
    MakeSet(lib, "DEST-0001");
    SimLibrary held = SmallLibrary(2, 1, 400);
    held.albums.erase(held.albums.begin());  // "Album 2"
    Serve("DEST-0001", held);
    Run();
    EXPECT_EQ(sink_.Lines("I Restore: "),
              (std::vector<std::string>{
                  "I Restore: Starting restore using E:\\Orvo Server Backup\\Backup.enc.",
                  "I Restore: 2 albums will be restored.",
                  "I Restore: Album 1 of 2 'Album 1'.",
                  "I Restore: Decrypting track  1 of 1 'T1'.",
                  "I Restore: Album 2 of 2 'Album 3'.",
                  "I Restore: Decrypting track  1 of 1 'T1'.",
              }));
    EXPECT_EQ(Differences(lib), std::vector<std::string>{});
}

// The destination refuses the first upload: that album fails with an error, the next is restored.
TEST_F(CLKRestoreTest, AFailedAlbumIsAnErrorAndTheNextFollows) {
    SimLibrary lib = SmallLibrary(2, 1, 400);
    MakeSet(lib, "DEST-0001");
    Serve("DEST-0001", SimLibrary(),
          Faults({{orvosim::RequestKind::AddTrack, orvosim::FaultAction::Error, 0, 1}}));
    Run();
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_EQ(
        sink_.errors[0].rfind("Restore Error: Failed to restore album 'Album 1'.\r\n\tExporter Error: Failed "
                              "to export album Album 1.\r\n\t",
                              0),
        0u)
        << sink_.errors[0];
    lib.albums.erase(lib.albums.begin());
    EXPECT_EQ(Differences(lib), std::vector<std::string>{});
    EXPECT_TRUE(std::filesystem::is_empty(Host('R')));
}

// A destination that stops answering ends the restore with the failure of the album it stopped at,
// after its time-out, also at the end of an album's changes (the transfer connection's close); the
// albums after it are not begun.
TEST_F(CLKRestoreTest, ADestinationThatStopsAnsweringEndsTheRestore) {
    const SocketTimeout shortened(300);
    const struct {
        const char* name;
        orvosim::FaultRule fault;
        std::string text;  // of the exception, as it begins
        size_t begun;      // albums begun
    } rows[] = {
        {"creating the second album",
         {orvosim::RequestKind::CreateAlbum, orvosim::FaultAction::Hang, 1},
         "Exporter Error: Failed to export album Album 2.",
         2},
        {"at the end of the first album's changes",
         {orvosim::RequestKind::EndChanges, orvosim::FaultAction::Hang},
         "Exporter Error: Failed to export album Album 1.",
         1},
    };
    SimLibrary lib = SmallLibrary(3, 1, 400);
    MakeSet(lib, "DEST-0001");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sink_ = EngineSink();
        Serve("DEST-0001", SimLibrary(), Faults({row.fault}));
        CLKRestore restore(sink_);
        Prepare(restore);
        std::string text;
        EXPECT_EQ(CodeOf<CLKExporterException>([&] { restore.Run(); }, &text), 3);
        EXPECT_EQ(text.rfind(row.text, 0), 0u) << text;
        EXPECT_TRUE(sink_.errors.empty());
        EXPECT_EQ(sink_.Lines("I Restore: Album").size(), row.begun);  // none after it
        EXPECT_EQ(destination_->library().albums.size(), 1u);
        EXPECT_TRUE(std::filesystem::is_empty(Host('R')));
        destination_->stop();
    }
}

// Ctrl-C between two albums (once the first has been sent) begins no further album.
TEST_F(CLKRestoreTest, AnAbortBetweenAlbumsBeginsNoOther) {
    SimLibrary lib = SmallLibrary(2, 1, 400);
    MakeSet(lib, "DEST-0001");
    Serve("DEST-0001");
    sink_.abortAtEnd = 2;  // the first album's decryption and upload
    std::string text;
    EXPECT_EQ(CodeOf<CLKExporterException>([&] { Run(); }, &text), 1);
    EXPECT_EQ(sink_.Lines("I Restore: Album"),
              std::vector<std::string>{"I Restore: Album 1 of 2 'Album 1'."});
    lib.albums.resize(1);
    EXPECT_EQ(Differences(lib), std::vector<std::string>{});
    EXPECT_TRUE(std::filesystem::is_empty(Host('R')));
}

TEST_F(CLKRestoreTest, AnAbortWhileDecryptingEndsTheRestoreAndRemovesTheDecryptedFiles) {
    MakeSet(SmallLibrary(2, 2, 5000), "DEST-0001");
    Serve("DEST-0001");
    sink_.abortAfter = 3;  // within the first track's file
    std::string text;
    EXPECT_EQ(CodeOf<CLKExporterException>([&] { Run(); }, &text), 1);  // the restore's abort
    EXPECT_EQ(text, "Exporter Error: Export has been aborted.");
    // The album begun is left, named, and the destination is asked nothing more.
    EXPECT_EQ(sink_.warnings,
              std::vector<std::string>{"Exporter: Album 'Album 1' stays on Orvo Server " +
                                       destination_->options().address +
                                       " as far as it was sent, and may be incomplete there."});
    EXPECT_TRUE(sink_.Lines("I Exporter: Removing albums").empty());
    EXPECT_EQ(destination_->library().albums.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(Host('R')));
}

// A catalogue names a file with ".." in its path and two tracks by files of the same name: the
// first is refused, as it lies outside the backup folder, and the others are each decrypted into a
// file of their own in the private folder; nothing else is written.
TEST_F(CLKRestoreTest, NamesFromTheCatalogueStayInThePrivateFolder) {
    SimLibrary lib = SmallLibrary(1, 3, 600);
    CAlbumList albums = MakeSet(lib, "DEST-0001");
    std::filesystem::create_directories(Host('E') + "/Orvo Server Backup/x/y");
    CTrackList& tracks = albums[0].GetTracks();
    const std::string elsewhere[] = {"E:\\Orvo Server Backup\\x\\y\\..\\..\\..\\up.enc",
                                     "E:\\Orvo Server Backup\\x\\same.enc",
                                     "E:\\Orvo Server Backup\\x\\y\\same.enc"};
    for (size_t j = 0; j < 3; ++j) {
        WriteEncrypted(elsewhere[j], lib.albums[0].tracks[j].media, "DEST-0001");
        tracks[j].SetMediaFileName(elsewhere[j]);
    }
    WriteCatalogue(albums, "DEST-0001");
    Serve("DEST-0001");
    const auto set = FilesUnder(Host('E'));
    Run();
    EXPECT_EQ(sink_.errors,
              std::vector<std::string>{"Restore Error: Track 1 - T1 could not be restored.\r\n"
                                       "The backup file " +
                                       elsewhere[0] + " is missing.\r\n\tThe path leads out of its folder."});
    lib.albums[0].tracks.erase(lib.albums[0].tracks.begin());
    EXPECT_EQ(Differences(lib), std::vector<std::string>{});
    EXPECT_EQ(FilesUnder(Host('E')), set);
    EXPECT_TRUE(std::filesystem::is_empty(Host('R')));
}

}  // namespace

// A catalogue names files outside the set's backup folders, reached through a link (the backup
// folder of a drive included, or any folder of a host path), through "..", with a second name, a
// pipe, on a drive no variable maps, or by a name with neither a drive letter nor a leading '/'
// (read, so far, from the current folder or the host's root): each is an error naming it, as a
// missing file, with the reason, and its track goes without media. The files refused through ".."
// and links lie in real backup folders of other sets. What lies in a backup folder, on any of the
// set's drives or below a host path reached through no link, is restored. Whether the set is
// decrypted or not, nothing outside the set, nor in it, is written, deleted or made, and no link is
// followed.
TEST_F(CLKRestoreTest, CatalogueEntriesOutsideTheSetAreRefused) {
    const std::string kOutsideSet = "The file does not lie in a folder \"Orvo Server Backup\".";
    const std::string kLink = "The file or a folder on its path is a link, which is not followed.";
    const std::string kClimbs = "The path leads out of its folder.";
    ::unsetenv("LODKIT_DRIVE_Q");
    const std::string real = std::filesystem::canonical(scratch_.path()).string();  // through no link
    const ScopedCurrentFolder back;
    ASSERT_EQ(::chdir(real.c_str()), 0);
    for (bool decrypt : {true, false}) {
        SCOPED_TRACE(decrypt ? "decrypted" : "plain");
        const std::string password = decrypt ? "DEST-0001" : "";
        const std::string outside = real + "/outside";
        const std::string host = real + "/host";    // a set's folder given as a host path
        const std::string other = real + "/other";  // another set's folder
        std::filesystem::create_directories(outside);
        std::filesystem::create_directories(host + "/Orvo Server Backup/Album 1");
        std::filesystem::create_directories(other + "/Orvo Server Backup");
        std::filesystem::create_directories(real + "/Orvo Server Backup");  // in the current folder
        std::filesystem::create_directories(Host('E') + "/Orvo Server Backup/A");
        std::filesystem::create_directories(Host('F') + "/Orvo Server Backup/Album 1");
        std::filesystem::create_directory_symlink(outside, Host('E') + "/Orvo Server Backup/L");
        std::filesystem::create_directory_symlink(outside, Host('R') + "/Orvo Server Backup");
        std::filesystem::create_directory_symlink(other, real + "/linked");
        const struct {
            std::string entry;  // the catalogue's file name
            std::string bytes;  // where its bytes are written; empty: as the set has it
            std::string why;    // empty: read
        } entries[] = {
            {"E:\\Orvo Server Backup\\x\\y\\..\\..\\..\\up.enc", Host('E') + "/up.enc", kClimbs},
            {outside + "/host.enc", outside + "/host.enc", kOutsideSet},
            {"E:\\Elsewhere.enc", Host('E') + "/Elsewhere.enc", kOutsideSet},
            {"E:\\Orvo Server Backup\\A\\link.enc", outside + "/linked.enc", kLink},
            {"E:\\Orvo Server Backup\\L\\in a linked folder.enc", outside + "/in a linked folder.enc", kLink},
            {"R:\\Orvo Server Backup\\in a linked backup folder.enc",
             outside + "/in a linked backup folder.enc", kLink},
            {"E:\\Orvo Server Backup\\A\\hard.enc", outside + "/hard.enc",
             "The file has more than one link: another name of it may lie outside its folder."},
            {"E:\\Orvo Server Backup\\A\\pipe.enc", "", "The file is not a regular file."},
            {"Q:\\Orvo Server Backup\\Album 1\\09_T9.enc", "",
             "The drive Q: is not mapped to a folder. Set LODKIT_DRIVE_Q to the folder that stands for it."},
            {host + "/../other/Orvo Server Backup/up and over.enc",
             other + "/Orvo Server Backup/up and over.enc", kClimbs},
            {real + "/linked/Orvo Server Backup/through a link.enc",
             other + "/Orvo Server Backup/through a link.enc", kLink},
            {host + "/./Orvo Server Backup/Album 1/dot.enc", host + "/Orvo Server Backup/Album 1/dot.enc",
             kClimbs},
            {"Orvo Server Backup\\relative.enc", real + "/Orvo Server Backup/relative.enc", kOutsideSet},
            {"\\Orvo Server Backup\\rooted.enc", "", kOutsideSet},
            {"F:\\Orvo Server Backup\\Album 1\\15_T15.enc",
             Host('F') + "/Orvo Server Backup/Album 1/15_T15.enc", ""},
            {host + "/Orvo Server Backup/Album 1/16_T16.enc", host + "/Orvo Server Backup/Album 1/16_T16.enc",
             ""},
            {"", "", ""},  // as the set has it
        };
        SimLibrary lib = SmallLibrary(1, static_cast<int>(std::size(entries)), 300);
        CAlbumList albums = MakeSet(lib, password);
        CTrackList& tracks = albums[0].GetTracks();
        std::vector<std::string> expected;
        SimLibrary restored = lib;
        restored.albums[0].tracks.clear();
        for (size_t j = 0; j < std::size(entries); ++j) {
            const std::string& media = lib.albums[0].tracks[j].media;
            if (!entries[j].bytes.empty())
                TempFolder::Write(entries[j].bytes, password.empty() ? media : Encrypted(media, password));
            if (!entries[j].entry.empty()) tracks[j].SetMediaFileName(entries[j].entry);
            if (entries[j].why.empty()) {
                restored.albums[0].tracks.push_back(lib.albums[0].tracks[j]);
                continue;
            }
            expected.push_back("Restore Error: Track " + std::to_string(j + 1) + " - T" +
                               std::to_string(j + 1) + " could not be restored.\r\nThe backup file " +
                               entries[j].entry + " is missing.\r\n\t" + entries[j].why);
        }
        std::filesystem::create_symlink(outside + "/linked.enc",
                                        Host('E') + "/Orvo Server Backup/A/link.enc");
        std::filesystem::create_hard_link(outside + "/hard.enc",
                                          Host('E') + "/Orvo Server Backup/A/hard.enc");
        ASSERT_EQ(::mkfifo((Host('E') + "/Orvo Server Backup/A/pipe.enc").c_str(), 0600), 0);
        WriteCatalogue(albums, password);
        Serve("DEST-0001");
        const auto before = FilesUnder(outside);
        FolderWatch watch({Host('E'), Host('F'), outside, host, other, real + "/Orvo Server Backup"});
        EngineSink sink;
        CLKRestore restore(sink);
        Prepare(restore, decrypt);
        restore.Run();
        EXPECT_EQ(sink.errors, expected);
        EXPECT_EQ(Differences(restored), std::vector<std::string>{});
        EXPECT_EQ(watch.Changes(), std::vector<std::string>{});
        EXPECT_EQ(FilesUnder(outside), before);
        EXPECT_EQ(EntryNames(Host('R')), std::vector<std::string>{"Orvo Server Backup"});  // the link only
        destination_->stop();
        for (const std::string& folder :
             {Host('E') + "/Orvo Server Backup", Host('F') + "/Orvo Server Backup",
              Host('R') + "/Orvo Server Backup", outside, host, other, real + "/linked",
              real + "/Orvo Server Backup"})
            std::filesystem::remove_all(folder);
    }
}

// The files this process has open below folder, by what their descriptors name ("(deleted)" after a
// file with no name); a folder held open (the private folder's lock) is no file.
std::vector<std::string> OpenBelow(const std::string& folder) {
    std::vector<std::string> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (ec || std::filesystem::is_directory(entry.path(), ec)) continue;
        if (target.rfind(folder + "/", 0) == 0) open.push_back(target);
    }
    return open;
}

// Records, as each track's upload is announced, which files below the set and below the restore
// drive the restore has open, and what the private folder holds by name.
class UploadSink : public EngineSink {
  public:
    UploadSink(std::string set, std::string restore) : set_(std::move(set)), restore_(std::move(restore)) {}
    void Info(const std::string& text) override {
        EngineSink::Info(text);
        if (text.rfind("Exporter: Sending ", 0) != 0) return;
        setFiles.push_back(OpenBelow(set_));
        restoreFiles.push_back(OpenBelow(restore_));
        for (const std::string& file : restoreFiles.back()) {
            struct stat st;
            const std::string opened = "/proc/self/fd/" + std::to_string(FdOf(file));
            if (::stat(opened.c_str(), &st) == 0) modes.push_back({st.st_mode & 07777, st.st_nlink});
        }
        private_.push_back(EntryNames(restore_ + "/Orvo Server Restore"));
    }
    std::vector<std::vector<std::string>> setFiles, restoreFiles, private_;
    std::vector<std::pair<mode_t, nlink_t>> modes;  // of the decrypted files open

  private:
    static int FdOf(const std::string& target) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (std::filesystem::read_symlink(entry.path(), ec).string() == target)
                return std::stoi(entry.path().filename().string());
        }
        return -1;
    }
    std::string set_, restore_;
};

// Each track's file is opened just before its upload and closed after it, one at a time, however
// many tracks an album has. A decrypted track is a file with no name in the private folder (which
// is the user's only), readable by the user only, whatever the umask: nothing decrypted has a name
// that a kill could leave behind.
TEST_F(CLKRestoreTest, OneTrackFileIsOpenAtATimeAndWhatIsDecryptedHasNoName) {
    for (bool decrypt : {true, false}) {
        SCOPED_TRACE(decrypt ? "decrypted" : "plain");
        MakeSet(SmallLibrary(1, 3, 700), decrypt ? "DEST-0001" : "");
        Serve("DEST-0001");
        const mode_t umask = ::umask(022);
        UploadSink sink(Host('E'), Host('R'));
        CLKRestore restore(sink);
        Prepare(restore, decrypt);
        restore.Run();
        ::umask(umask);
        EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
        ASSERT_EQ(sink.setFiles.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k + 1);
            EXPECT_EQ(sink.setFiles[k].size(), decrypt ? 0u : 1u);
            EXPECT_EQ(sink.restoreFiles[k].size(), decrypt ? 1u : 0u);
            // No name but the folder's marker.
            EXPECT_EQ(sink.private_[k], std::vector<std::string>{CLKRestoreFolder::kMarker});
        }
        const std::vector<std::pair<mode_t, nlink_t>> modes(decrypt ? 3 : 0, {0600, 0});
        EXPECT_EQ(sink.modes, modes);
        destination_->stop();
        std::filesystem::remove_all(Host('E') + "/Orvo Server Backup");
    }
}

// The private folder is the user's only whatever the umask; it goes at the end.
TEST_F(CLKRestoreTest, ThePrivateFolderIsTheUsersOnly) {
    class ModeSink : public EngineSink {
      public:
        explicit ModeSink(std::string folder) : folder_(std::move(folder)) {}
        void Info(const std::string& text) override {
            EngineSink::Info(text);
            struct stat st;
            if (text.rfind("Exporter: Sending 1 ", 0) == 0 && ::stat(folder_.c_str(), &st) == 0)
                mode = st.st_mode & 07777;
        }
        mode_t mode = 0;

      private:
        std::string folder_;
    };
    MakeSet(SmallLibrary(1, 2, 700), "DEST-0001");
    Serve("DEST-0001");
    const mode_t umask = ::umask(022);
    ModeSink sink(Host('R') + "/Orvo Server Restore");
    CLKRestore restore(sink);
    Prepare(restore);
    restore.Run();
    ::umask(umask);
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
    EXPECT_EQ(sink.mode, 0700u);
    EXPECT_TRUE(std::filesystem::is_empty(Host('R')));
}

// The catalogue is read only from a regular file of a sane size reached through no link; anything
// else is refused with an error naming it, before anything is decrypted or sent.
TEST_F(CLKRestoreTest, ACatalogueThatIsALinkOrTooLargeIsRefused) {
    const std::string set = Host('E') + "/Orvo Server Backup";
    const struct {
        const char* name;
        bool decrypt;
        std::function<void(const std::string& catalogue)> make;
    } rows[] = {
        {"a link to a catalogue", true,
         [&](const std::string& catalogue) {
             std::filesystem::rename(catalogue, scratch_ / "elsewhere.enc");
             std::filesystem::create_symlink(scratch_ / "elsewhere.enc", catalogue);
         }},
        {"a link to a plain catalogue", false,
         [&](const std::string& catalogue) {
             std::filesystem::rename(catalogue, scratch_ / "elsewhere.xml");
             std::filesystem::create_symlink(scratch_ / "elsewhere.xml", catalogue);
         }},
        {"in a backup folder that is a link", true,
         [&](const std::string& catalogue) {
             const std::string folder = std::filesystem::path(catalogue).parent_path();
             std::filesystem::rename(folder, scratch_ / "elsewhere");
             std::filesystem::create_directory_symlink(scratch_ / "elsewhere", folder);
         }},
        {"larger than any catalogue", true,
         [](const std::string& catalogue) {
             std::filesystem::resize_file(catalogue, CBackupXML::kMaxCatalogueBytes + 1);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MakeSet(SmallLibrary(1, 1, 300), row.decrypt ? "DEST-0001" : "");
        const std::string name = row.decrypt ? "Backup.enc" : "Backup.xml";
        row.make(set + "/" + name);
        Serve("DEST-0001");
        EngineSink sink;
        CLKRestore restore(sink);
        Prepare(restore, row.decrypt);
        std::string text;
        EXPECT_EQ(CodeOf<CBackupXMLException>([&] { restore.Run(); }, &text), 9);
        EXPECT_EQ(
            text.rfind("BackupXML: Failed to read XML file E:\\Orvo Server Backup\\" + name + ".\r\n\t", 0),
            0u)
            << text;
        EXPECT_TRUE(destination_->library().albums.empty());
        EXPECT_TRUE(std::filesystem::is_empty(Host('R')));
        destination_->stop();
        std::filesystem::remove_all(set);
        std::filesystem::remove_all(scratch_ / "elsewhere");
    }
}

// The user aborts once the destination is connected, while the catalogue is decrypted: the restore
// ends there, before the destination's albums are even looked at.
TEST_F(CLKRestoreTest, AnAbortWhileTheCatalogueIsDecryptedEndsTheRestore) {
    MakeSet(SmallLibrary(6, 4, 100), "DEST-0001");  // a catalogue of several chunks
    ASSERT_GT(std::filesystem::file_size(Host('E') + "/Orvo Server Backup/Backup.enc"), 2000u);
    Serve("DEST-0001");
    AbortAfterConnectSink sink;
    CLKRestore restore(sink);
    Prepare(restore);
    std::string text;
    EXPECT_EQ(CodeOf<CLKExporterException>([&] { restore.Run(); }, &text), 1);  // the restore's abort
    EXPECT_EQ(text, "Exporter Error: Export has been aborted.");
    EXPECT_EQ(sink.lines.back(), "I Exporter: Connection completed.");
    EXPECT_TRUE(destination_->library().albums.empty());
    EXPECT_TRUE(std::filesystem::is_empty(Host('R')));
}
