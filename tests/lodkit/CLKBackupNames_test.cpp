// The Backup command with names from the server that the set must not trust: control characters in
// titles and track names, a track named like its own encrypted file, and albums titled like the
// set's own files. Each backup ends whole: every album catalogued, every catalogued file there and
// encrypted, and no other file in the set.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "BackupFixture.h"
#include "commands/CLKBackup.h"

namespace {

namespace fs = std::filesystem;
using orvosim::SimLibrary;

class CLKBackupNamesTest : public BackupTest {
  protected:
    // A library of one album for each title, of one track for each name, with bytes of their own.
    static SimLibrary LibraryOf(const std::vector<std::string>& titles,
                                const std::vector<std::string>& names) {
        SimLibrary lib;
        const uint32_t artist = lib.createArtist("Artist");
        for (size_t i = 0; i < titles.size(); ++i) {
            const uint32_t album = lib.createAlbum(titles[i], "cd0" + std::to_string(i), "Rock", "", artist);
            for (size_t j = 0; j < names.size(); ++j)
                lib.addTrack(album, names[j], 3, 1,
                             TrackBytes(static_cast<int>(i), static_cast<int>(j), 1500));
        }
        return lib;
    }

    // Backs lib up to drive E and expects the whole set: no error, the catalogue a regular file that
    // lists every album with every track, each catalogued file the track's bytes encrypted, and the
    // set holding nothing else.
    void ExpectWholeBackup(const SimLibrary& lib) {
        orvosim::SimServer* source = Start(lib);
        ASSERT_NE(source, nullptr);
        EngineSink sink;
        CLKBackup backup(sink);
        backup.SetSource(source->options().address);
        backup.SetDrives({"E"});
        backup.Run();
        EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();

        const std::string set = Host('E') + "/Orvo Server Backup";
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(set + "/Backup.enc")));
        const CAlbumList albums = ReadCatalogue("E:\\Orvo Server Backup\\Backup.enc", lib.serialNumber);
        ASSERT_EQ(albums.size(), lib.albums.size());
        std::set<std::string> catalogued = {set + "/Backup.enc"};
        for (size_t i = 0; i < albums.size(); ++i) {
            const CTrackList& tracks = albums[i].GetTracks();
            ASSERT_EQ(tracks.size(), lib.albums[i].tracks.size());
            for (size_t j = 0; j < tracks.size(); ++j) {
                const std::string& file = tracks[j].GetMedia().GetFileName();
                SCOPED_TRACE(file);
                const std::string host = HostPath(file);
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(host)));
                EXPECT_EQ(DecryptedFile(host, lib.serialNumber), lib.albums[i].tracks[j].media);
                catalogued.insert(host);
            }
        }
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(set)) {
            if (!entry.is_directory()) files.insert(entry.path().string());
        }
        EXPECT_EQ(files, catalogued);
    }
};

// The disk and the catalogue agree on every name: no control character, which the catalogue
// cannot hold, reaches a folder or a file name.
TEST_F(CLKBackupNamesTest, ControlCharactersInTitlesAndNames) {
    ExpectWholeBackup(LibraryOf({"Bell\x07", "Esc \x1B[31mred", "Tab\tand DEL\x7F"},
                                {"Line\r\nbreak", "\x01start", "end\x1F"}));
}

// A track whose name ends in the encrypted files' extension is downloaded under a name of its own:
// the download is never its own encryption's target, and the backup goes on past it.
TEST_F(CLKBackupNamesTest, TracksNamedLikeTheirEncryptedFiles) {
    ExpectWholeBackup(LibraryOf({"Live", "After"}, {"Live.enc", "Loud.ENC", "Plain"}));
}

// Album folders keep off the names of the set's own files: the catalogue, its side file and the
// plain catalogue, whatever their case.
TEST_F(CLKBackupNamesTest, AlbumsTitledLikeTheSetsOwnFiles) {
    ExpectWholeBackup(LibraryOf({"Backup.enc", "Backup.enc.new", "Backup.xml", "BACKUP.ENC"}, {"T1", "T2"}));
    EXPECT_EQ(EntryNames(Host('E') + "/Orvo Server Backup"),
              (std::vector<std::string>{"BACKUP.ENC(1)", "Backup.enc", "Backup.enc(1)", "Backup.enc.new(1)",
                                        "Backup.xml(1)"}));
}

}  // namespace
