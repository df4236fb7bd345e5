// The catalogue of a backup being made: each album added rewrites "Backup.enc" whole, a failed
// rewrite leaves the previous file as it was, no plain catalogue is written beside it, and the side
// file goes with the catalogue object.
#include "CLKBackupCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "BackupFixture.h"
#include "COrvoEncryptException.h"

namespace {

class CLKBackupCatalogueTest : public BackupTest {
  protected:
    CLKBackupCatalogueTest() { std::filesystem::create_directory(folder_); }

    static CAlbum Album(const std::string& title) {
        CAlbum album;
        album.SetTitle(title);
        album.SetArtist("Artist");
        CTrack track;
        track.SetName("T1");
        track.SetType(1);
        track.SetLength(3);
        track.SetHasMedia(true);
        track.SetMediaFileName("E:\\Orvo Server Backup\\" + title + "\\01_T1.enc");
        album.GetTracks().push_back(track);
        return album;
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (const CAlbum& album : ReadCatalogue("E:\\Orvo Server Backup\\Backup.enc", kPassword))
            titles.push_back(album.GetTitle());
        return titles;
    }
    static constexpr const char* kPassword = "SN-4711";
    const std::string folder_ = Host('E') + "/Orvo Server Backup";
    std::optional<CLKBackupCatalogue> catalogue_{std::in_place, "E:\\Orvo Server Backup"};
};

// A folder named "Backup.xml" stands where the plain catalogue would go: it is never written there.
TEST_F(CLKBackupCatalogueTest, EachAlbumRewritesTheWholeCatalogue) {
    EXPECT_EQ(catalogue_->GetPath(), "E:\\Orvo Server Backup\\Backup.enc");
    std::filesystem::create_directory(folder_ + "/Backup.xml");
    catalogue_->Add(Album("One"), kPassword);
    EXPECT_EQ(Titles(), std::vector<std::string>{"One"});
    catalogue_->Add(Album("Two"), kPassword);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(EntryNames(folder_), (std::vector<std::string>{"Backup.enc", "Backup.enc.new", "Backup.xml"}));
    catalogue_.reset();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(EntryNames(folder_), (std::vector<std::string>{"Backup.enc", "Backup.xml"}));
    EXPECT_TRUE(std::filesystem::is_empty(folder_ + "/Backup.xml"));
}

// The side file cannot be written (a folder stands in its place): the catalogue already there
// stays byte for byte, the album is not kept, and a later album is added to the earlier ones.
TEST_F(CLKBackupCatalogueTest, AFailedRewriteLeavesThePreviousCatalogue) {
    catalogue_->Add(Album("One"), kPassword);
    const std::string before = TempFolder::Read(folder_ + "/Backup.enc");
    std::filesystem::create_directory(folder_ + "/Backup.enc.new");
    std::string text;
    EXPECT_EQ(CodeOf<COrvoEncryptException>([&] { catalogue_->Add(Album("Two"), kPassword); }, &text), 3);
    EXPECT_EQ(text.rfind("Encrypt Error: Failed to create the destination file E:\\Orvo Server "
                         "Backup\\Backup.enc.new.\r\n\t",
                         0),
              0u)
        << text;
    EXPECT_EQ(TempFolder::Read(folder_ + "/Backup.enc"), before);
    EXPECT_EQ(EntryNames(folder_), (std::vector<std::string>{"Backup.enc", "Backup.enc.new"}));

    std::filesystem::remove(folder_ + "/Backup.enc.new");
    catalogue_->Add(Album("Three"), kPassword);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"One", "Three"}));
    catalogue_.reset();
    EXPECT_EQ(EntryNames(folder_), std::vector<std::string>{"Backup.enc"});
}

}  // namespace
