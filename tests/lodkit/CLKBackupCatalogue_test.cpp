// The catalogue of a backup being made: each album added rewrites "Backup.enc" whole, a failed
// rewrite leaves the previous file as it was, no plain catalogue is written beside it, and the side
// file goes with the catalogue object.
#include "commands/CLKBackupCatalogue.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <optional>

#include "BackupFixture.h"
#include "LibrarySave.h"
#include "Text.h"
#include "backupset/COrvoEncryptException.h"

namespace {

const xmlChar* X(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

void SetText(xmlNodePtr node, const char* name, const std::string& value) {
    xmlNewProp(node, X(name), X(platform::Cp1252ToUtf8(value).c_str()));
}

void SetInt(xmlNodePtr node, const char* name, int value) {
    SetText(node, name, std::to_string(value));
}

// The catalogue of albums as the XML library builds and saves it: a document of elements with
// attributes set one by one, saved without declaration in UTF-8, without the final line break.
std::string LibraryCatalogue(const CAlbumList& albums) {
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(xmlNewDoc(X("1.0")), xmlFreeDoc);
    xmlNodePtr root = xmlNewDocNode(doc.get(), nullptr, X("Orvo_Sever_Backup"), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    xmlNodePtr albumsNode = xmlNewChild(root, nullptr, X("Albums"), nullptr);
    xmlNodePtr tracksNode = xmlNewChild(root, nullptr, X("Tracks"), nullptr);
    for (size_t i = 0; i < albums.size(); ++i) {
        const CAlbum& album = albums[i];
        xmlNodePtr node = xmlNewChild(albumsNode, nullptr, X("Album"), nullptr);
        SetText(node, "Artist", album.GetArtist());
        SetText(node, "CDDBID", album.GetCDDBID());
        SetText(node, "Genre", album.GetGenre());
        SetText(node, "SubGenre", album.GetSubGenre());
        SetText(node, "Title", album.GetTitle());
        SetInt(node, "ID", static_cast<int>(i));
        for (size_t j = 0; j < album.GetTracks().size(); ++j) {
            const CTrack& track = album.GetTracks()[j];
            xmlNodePtr t = xmlNewChild(tracksNode, nullptr, X("Track"), nullptr);
            SetInt(t, "AlbumID", static_cast<int>(i));
            SetInt(t, "TrackIndex", static_cast<int>(j + 1));
            SetInt(t, "Length", track.GetLength());
            if (track.GetHasMedia()) SetText(t, "FileName", track.GetMedia().GetFileName());
            SetText(t, "Name", track.GetName());
            SetInt(t, "Type", track.GetType());
        }
    }
    return SavedByTheXmlLibrary(doc.get());
}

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

// Albums of every kind added one after another, the catalogue growing past a megabyte on the way:
// after each, "Backup.enc" holds exactly the catalogue the XML library builds and saves for the
// albums so far, encrypted by the reference cipher (the bytes every earlier backup wrote).
TEST_F(CLKBackupCatalogueTest, BackupEncIsTheXmlLibrarysCatalogueEncrypted) {
    CAlbumList albums;
    albums.push_back(Album("One"));
    CAlbum marks = Album("Simon & Garfunkel: <Bridge> \"Over\" 'Troubled'\tWater\r\n");
    marks.SetArtist("Caf\xE9 \x80 \x81\x8D\x9F\xFF");
    marks.SetGenre("]]> &amp; <!-- -->");
    marks.SetSubGenre("");
    marks.SetCDDBID("");
    marks.GetTracks()[0].SetType(INT32_MIN);
    marks.GetTracks()[0].SetLength(INT32_MAX);
    CTrack silent;
    silent.SetName("No media \xE9");
    silent.SetType(4);
    silent.SetLength(-1);
    silent.SetMediaFileName("E:\\never written.enc");  // not written: the track has no media
    marks.GetTracks().push_back(silent);
    albums.push_back(marks);
    albums.push_back(CAlbum());  // no texts, no tracks
    CAlbum large = Album("Large");
    for (int t = 2; t <= 6000; ++t) {
        CTrack track = large.GetTracks()[0];
        track.SetName("Track " + std::to_string(t) + " of a long album with a long name \xE0 la carte");
        track.SetMediaFileName("E:\\Orvo Server Backup\\Large\\" + std::to_string(t) + "_" + track.GetName() +
                               ".enc");
        large.GetTracks().push_back(track);
    }
    albums.push_back(large);
    albums.push_back(Album("After the large one"));

    const std::string path = folder_ + "/Backup.enc";
    catalogue_->Write(kPassword);
    EXPECT_TRUE(TempFolder::Read(path) == Encrypted(LibraryCatalogue({}), kPassword));
    for (size_t n = 1; n <= albums.size(); ++n) {
        SCOPED_TRACE(n);
        catalogue_->Add(albums[n - 1], kPassword);
        const std::string expected = LibraryCatalogue(CAlbumList(albums.begin(), albums.begin() + n));
        EXPECT_TRUE(TempFolder::Read(path) == Encrypted(expected, kPassword));
    }
    EXPECT_GT(TempFolder::Read(path).size(), COrvoEncrypt::kBlock);
}

}  // namespace
