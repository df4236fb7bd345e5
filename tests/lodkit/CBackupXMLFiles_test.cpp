// The catalogue's own files when a set has been tampered with: what is read (a regular file of a
// sane size, reached through no link) and what is written over (only regular files).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "ExceptionCode.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "backupset/CBackupXML.h"
#include "backupset/CBackupXMLException.h"
#include "backupset/COrvoEncrypt.h"
#include "backupset/COrvoEncryptException.h"
#include "program/LKMessageBases.h"

namespace {

namespace fs = std::filesystem;

// A catalogue of one album with one track.
const char* const kCatalogue =
    "<Orvo_Sever_Backup><Albums><Album Artist=\"A\" CDDBID=\"\" Genre=\"G\" SubGenre=\"\" Title=\"T\" "
    "ID=\"0\"/></Albums><Tracks><Track AlbumID=\"0\" TrackIndex=\"1\" Length=\"1\" Name=\"N\" "
    "Type=\"1\"/></Tracks></Orvo_Sever_Backup>";

class CBackupXMLFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitMessageBases();
        config_.emplace("XDG_CONFIG_HOME", dir_.path());  // where the encryption keeps its keys
    }
    void TearDown() override { config_.reset(); }

    // Loads path; the code of the CBackupXMLException it throws (0: loaded) and its text.
    static int LoadCode(const std::string& path, std::string* text) {
        CBackupXML xml;
        xml.Initialise();
        return CodeOf<CBackupXMLException>([&] { xml.LoadDocument(path); }, text);
    }
    // A catalogue of one album, to be written.
    static CBackupXML& Written(CBackupXML& xml) {
        CAlbum album;
        album.SetTitle("T");
        CAlbumList albums;
        albums.push_back(album);
        xml.CreateDocument(albums);
        return xml;
    }

    TempFolder dir_;
    std::optional<ScopedEnv> config_;  // XDG_CONFIG_HOME while a test runs
};

// Each refusal names the file and says why, before anything of it is read.
TEST_F(CBackupXMLFilesTest, OnlyARegularFileOfASaneSizeReachedThroughNoLinkIsRead) {
    TempFolder::Write(dir_ / "good.xml", kCatalogue);
    std::string text;
    ASSERT_EQ(LoadCode(dir_ / "good.xml", &text), 0) << text;

    const struct {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* why;
    } rows[] = {
        {"a link to a catalogue",
         [&](const std::string& path) { fs::create_symlink(dir_ / "good.xml", path); }, "link"},
        {"a link to a device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
         "link"},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, "not a regular file"},
        {"larger than any catalogue",
         [](const std::string& path) {
             TempFolder::Write(path, "");
             fs::resize_file(path, CBackupXML::kMaxCatalogueBytes + 1);  // sparse: takes no room
         },
         "larger"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir_ / (std::string(row.name) + ".xml");
        row.make(path);
        EXPECT_EQ(LoadCode(path, &text), 9);
        EXPECT_EQ(text.rfind("BackupXML: Failed to read XML file " + path + ".\r\n\t", 0), 0u) << text;
        EXPECT_NE(text.find(row.why), std::string::npos) << text;
    }
}

// A pipe that holds a catalogue is refused at once, not read until its writer closes it.
TEST_F(CBackupXMLFilesTest, APipeIsNotRead) {
    const std::string path = dir_ / "pipe.xml";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK);  // opens without a reader
    ASSERT_GE(writer, 0);
    const std::string catalogue = kCatalogue;
    ASSERT_EQ(::write(writer, catalogue.data(), catalogue.size()), static_cast<ssize_t>(catalogue.size()));
    std::thread closer([writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::close(writer);
    });
    std::string text;
    EXPECT_EQ(LoadCode(path, &text), 9);
    EXPECT_NE(text.find("not a regular file"), std::string::npos) << text;
    closer.join();
}

// The new catalogue is written and changes places only where a regular file is: a folder or a link
// at the catalogue's name or at its side file's stays as it was, and nothing is written through a
// link.
TEST_F(CBackupXMLFilesTest, TheCatalogueIsWrittenOverOnlyWhereARegularFileIs) {
    COrvoEncrypt crypt(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
    const std::string outside = dir_ / "outside.txt";
    const struct {
        const char* name;
        bool side;  // at the side file, not at the catalogue's name
        std::function<void(const std::string& file)> make;
    } rows[] = {
        {"a folder", false, [](const std::string& file) { fs::create_directory(file); }},
        {"a link", false, [&](const std::string& file) { fs::create_symlink(outside, file); }},
        {"a link as the side file", true,
         [&](const std::string& file) { fs::create_symlink(outside, file); }},
        {"a pipe as the side file", true, [](const std::string& file) { ::mkfifo(file.c_str(), 0600); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder::Write(outside, "the user's own");
        const std::string path = dir_ / (std::string(row.name) + ".enc");
        const std::string refused = row.side ? CBackupXML::SideFile(path) : path;
        row.make(refused);
        const fs::file_type before = fs::symlink_status(refused).type();
        CBackupXML xml;
        std::string text;
        EXPECT_EQ(
            CodeOf<CBackupXMLException>([&] { Written(xml).SaveEncrypted(path, crypt, "SN-1"); }, &text), 7);
        EXPECT_EQ(text.rfind("BackupXML: Failed to save XML file " + refused + ".\r\n\t", 0), 0u) << text;
        EXPECT_EQ(fs::symlink_status(refused).type(), before);
        EXPECT_EQ(TempFolder::Read(outside), "the user's own");
    }
}

}  // namespace
