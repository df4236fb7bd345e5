/*
 * Checks the backup catalogue in its XML form and on disk. CreateDocument or AppendAlbum builds a
 * document from albums, and SaveDocument or SaveEncrypted writes it. Initialise followed by
 * LoadDocument or LoadEncrypted reads a file in pieces into a document, whose ReadAlbums or
 * TakeAlbums then appends the albums to a list. The tests pin the exact bytes written, the round
 * trip, how tracks find their albums by ID, each failure's code and text, the side file that keeps
 * a rewrite whole, and where loads and reads ask the abort token. CBackupXMLException codes seen
 * here: 4 albums cannot be built, 6 wrong document state, 7 save failed, 9 refused path, 10 file
 * unreadable, 11 aborted.
 */
#include "backupset/CBackupXML.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ExceptionCode.h"
#include "LibrarySave.h"
#include "RecordingSink.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "backupset/CBackupXMLException.h"
#include "backupset/COrvoEncrypt.h"
#include "backupset/COrvoEncryptException.h"
#include "backupset/LKMediaEncrypt.h"
#include "program/LKMessageBases.h"

namespace {

// HasMedia follows the file name, so a track given no file is written without a FileName
// attribute, as "Lost" is in kSmallListXml.
CTrack Track(const std::string& name, int type, int length, const std::string& file = "") {
    CTrack track;
    track.SetName(name);
    track.SetType(type);
    track.SetLength(length);
    track.SetHasMedia(!file.empty());
    track.SetMediaFileName(file);
    return track;
}

CAlbum Album(const std::string& artist, const std::string& title, std::vector<CTrack> tracks) {
    CAlbum album;
    album.SetArtist(artist);
    album.SetTitle(title);
    album.SetCDDBID("8a0b4c0d");
    album.SetGenre("Rock");
    album.SetSubGenre("Sub");
    album.SetID(9000);  // the server's id is not written
    for (CTrack& t : tracks) album.GetTracks().push_back(t);
    return album;
}

// Two albums with 3 and 2 tracks, texts that need escaping and Windows-1252 bytes above 0x7F.
CAlbumList SmallList() {
    CAlbumList albums;
    // The bytes 0xE9 and 0x80 in these names and file names reappear in kSmallListXml as
    // multi-byte UTF-8 sequences, so the writer converts each text to UTF-8.
    albums.push_back(
        Album("Simon & Garfunkel", "Bridge <Over> \"Troubled\"",
              {Track("Caf\xE9", 1, 180, "E:\\Orvo Server Backup\\Bridge\\01_Caf\xE9.enc"),
               Track("Cost \x80 5", 4, 200, "E:\\Orvo Server Backup\\Bridge\\02_Cost \x80 5.enc"),
               Track("Lost", 1, 1)}));
    albums.push_back(
        Album("B", "It's", {Track("One", 7, 10, "F:\\x\\01_One.enc"), Track("Two", 2, 20, "F:\\x\\02.enc")}));
    return albums;
}

// The exact file the writer makes: no declaration and no whitespace, album attributes in one fixed
// order, albums numbered 0 and 1 by position, and all tracks after all albums, each with its
// AlbumID and a TrackIndex counting from 1 within its album. Ampersand, angle brackets and double
// quotes are escaped; the apostrophe of It's is not.
const char* const kSmallListXml =
    "<Orvo_Sever_Backup><Albums>"
    "<Album Artist=\"Simon &amp; Garfunkel\" CDDBID=\"8a0b4c0d\" Genre=\"Rock\" SubGenre=\"Sub\" "
    "Title=\"Bridge &lt;Over&gt; &quot;Troubled&quot;\" ID=\"0\"/>"
    "<Album Artist=\"B\" CDDBID=\"8a0b4c0d\" Genre=\"Rock\" SubGenre=\"Sub\" Title=\"It's\" ID=\"1\"/>"
    "</Albums><Tracks>"
    "<Track AlbumID=\"0\" TrackIndex=\"1\" Length=\"180\" "
    "FileName=\"E:\\Orvo Server Backup\\Bridge\\01_Caf\xC3\xA9.enc\" Name=\"Caf\xC3\xA9\" Type=\"1\"/>"
    "<Track AlbumID=\"0\" TrackIndex=\"2\" Length=\"200\" "
    "FileName=\"E:\\Orvo Server Backup\\Bridge\\02_Cost \xE2\x82\xAC 5.enc\" Name=\"Cost \xE2\x82\xAC 5\" "
    "Type=\"4\"/>"
    "<Track AlbumID=\"0\" TrackIndex=\"3\" Length=\"1\" Name=\"Lost\" Type=\"1\"/>"
    "<Track AlbumID=\"1\" TrackIndex=\"1\" Length=\"10\" FileName=\"F:\\x\\01_One.enc\" Name=\"One\" "
    "Type=\"7\"/>"
    "<Track AlbumID=\"1\" TrackIndex=\"2\" Length=\"20\" FileName=\"F:\\x\\02.enc\" Name=\"Two\" Type=\"2\"/>"
    "</Tracks></Orvo_Sever_Backup>";

class CBackupXMLTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitMessageBases();
        config_.emplace("XDG_CONFIG_HOME", dir_.path());  // where the encryption keeps its keys
    }
    void TearDown() override { config_.reset(); }

    // Loads text as a catalogue file and reads its albums.
    CAlbumList ReadText(const std::string& text) {
        // Every call writes over the same c.xml, so the failure texts checked below all name that
        // one path.
        TempFolder::Write(dir_ / "c.xml", text);
        CBackupXML xml;
        xml.Initialise();
        // A pieceBytes_ of 0 keeps the loader's own piece size.
        if (pieceBytes_ != 0) xml.SetParsePieceBytes(pieceBytes_);
        xml.LoadDocument(dir_ / "c.xml");
        CAlbumList albums;
        xml.ReadAlbums(albums);
        return albums;
    }
    // The code of the CBackupXMLException that loading and reading text throws.
    int ReadCode(const std::string& text, std::string* message = nullptr) {
        return CodeOf<CBackupXMLException>([&] { ReadText(text); }, message);
    }

    // The piece sizes a catalogue is read in besides whole (0): a piece boundary then falls inside
    // every token somewhere.
    static constexpr size_t kPieceSizes[] = {0, 1, 7, 4096};

    TempFolder dir_;
    std::optional<ScopedEnv> config_;  // XDG_CONFIG_HOME while a test runs
    size_t pieceBytes_ = 0;            // the pieces ReadText reads in; 0: the load's own
    int asked_ = 0;                    // the questions token_ was asked
    bool aborted_ = false;             // token_'s answer
    // Counts each question and answers with aborted_, so a test can count questions and then make
    // the next one abort.
    const CAbortToken token_{[this] {
        ++asked_;
        return aborted_;
    }};
};

TEST_F(CBackupXMLTest, WritesTheExactDocument) {
    CBackupXML xml;
    // Compared byte for byte, so any change of attribute order, escaping or encoding shows here.
    xml.CreateDocument(SmallList());
    xml.SaveDocument(dir_ / "Backup.xml");
    EXPECT_EQ(TempFolder::Read(dir_ / "Backup.xml"), kSmallListXml);
}

TEST_F(CBackupXMLTest, ReadsBackWhatItWrote) {
    CBackupXML xml;
    CAlbumList written = SmallList();
    xml.CreateDocument(written);
    xml.SaveDocument(dir_ / "Backup.xml");
    // Reading undoes the escaping and the UTF-8 conversion, so texts come back as the original
    // bytes.
    CAlbumList read = ReadText(TempFolder::Read(dir_ / "Backup.xml"));
    ASSERT_EQ(read.size(), 2u);
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(read[i] == written[i]);
        // IDs read back as the positions 0 and 1 that were written, not the 9000 the albums held.
        EXPECT_EQ(read[i].GetID(), i);
        EXPECT_EQ(read[i].GetSubGenre(), "Sub");
        ASSERT_EQ(read[i].GetTracks().size(), written[i].GetTracks().size());
        for (size_t j = 0; j < read[i].GetTracks().size(); ++j) {
            const CTrack& r = read[i].GetTracks()[j];
            const CTrack& w = written[i].GetTracks()[j];
            EXPECT_EQ(r.GetLength(), w.GetLength());
            EXPECT_EQ(r.GetType(), w.GetType());
            EXPECT_EQ(r.GetHasMedia(), w.GetHasMedia());
            EXPECT_EQ(r.GetMedia().GetFileName(), w.GetMedia().GetFileName());
        }
    }
    // The track written without a FileName comes back without media.
    EXPECT_FALSE(read[0].GetTracks()[2].GetHasMedia());
    EXPECT_EQ(read[0].GetTitle(), "Bridge <Over> \"Troubled\"");
    EXPECT_EQ(read[0].GetTracks()[1].GetName(), "Cost \x80 5");
}

TEST_F(CBackupXMLTest, ReadsAnyWhitespaceAndAlbumsWithoutTracks) {
    for (const size_t piece : kPieceSizes) {
        SCOPED_TRACE(piece);
        pieceBytes_ = piece;
        // A declaration, CRLF line ends and indentation, attributes in another order, an album
        // closed by an end tag, and the ID " 7 " with blanks, which reads as 7.
        CAlbumList albums = ReadText(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<Orvo_Sever_Backup>\n  <Albums>\n"
            "    <Album Artist=\"A\" CDDBID=\"\" Genre=\"G\" SubGenre=\"S\" Title=\"Empty\" ID=\"0\"/>\n"
            "    <Album Artist=\"A\" CDDBID=\"\" Genre=\"G\" SubGenre=\"S\" Title=\"Full\" ID=\" 7 "
            "\"></Album>\n"
            "  </Albums>\n  <Tracks>\n"
            "    <Track AlbumID=\"07\" TrackIndex=\"1\" Length=\"1\" Name=\"not 7\" Type=\"1\"/>\n"
            "    <Track Length=\"3\" Type=\"4\" Name=\"n\xC3\xA9\" AlbumID=\"7\" TrackIndex=\"1\"/>\n"
            "  </Tracks>\n</Orvo_Sever_Backup>\n");
        // The track whose AlbumID is "07" joins neither album 7 nor album 0, so album 7 keeps only
        // the second track. That track's UTF-8 name comes back as the single byte 0xE9.
        ASSERT_EQ(albums.size(), 2u);
        EXPECT_TRUE(albums[0].GetTracks().empty());
        EXPECT_EQ(albums[1].GetID(), 7u);
        ASSERT_EQ(albums[1].GetTracks().size(), 1u);
        EXPECT_EQ(albums[1].GetTracks()[0].GetName(), "n\xE9");
        EXPECT_EQ(albums[1].GetTracks()[0].GetLength(), 3);
    }
}

// Each album gets the tracks of its "ID" in document order wherever they stand (before their album
// too), a second album of an "ID" the first one's; a track that does not read ends the albums read
// at its album, the first such album in document order, whichever track came first.
TEST_F(CBackupXMLTest, TracksGoToTheAlbumsOfTheirIds) {
    auto album = [](const char* title, const char* id) {
        return std::string("<Album Artist=\"A\" CDDBID=\"\" Genre=\"G\" SubGenre=\"\" Title=\"") + title +
               "\" ID=\"" + id + "\"/>";
    };
    // These tracks carry no TrackIndex, and they still join their albums by AlbumID alone.
    auto track = [](const char* id, const char* name, const char* length = "1") {
        return std::string("<Track AlbumID=\"") + id + "\" Length=\"" + length + "\" Name=\"" + name +
               "\" Type=\"1\"/>";
    };
    // The bad rows give a track the length "z" or "y", which is not a number. In the fourth row,
    // album A's bad track a2 decides because A stands first in the document, so nothing is read
    // and the text names "y". In the fifth, A is read whole and B fails on its first bad track,
    // "z", even though "y" follows it.
    const struct {
        const char* name;
        std::string body;                 // inside the root
        std::vector<std::string> albums;  // each album's title and its tracks' names
        const char* failure;              // in the code 4 text; null: none
    } rows[] = {
        {"tracks before their albums",
         "<Tracks>" + track("1", "b1") + track("0", "a1") + track("1", "b2") + "</Tracks><Albums>" +
             album("A", "0") + album("B", "1") + "</Albums>",
         {"A a1", "B b1 b2"},
         nullptr},
        {"tracks before and after their album",
         "<Albums>" + album("A", "0") + "</Albums><Tracks>" + track("1", "b1") + track("0", "a1") +
             "</Tracks><Albums>" + album("B", "1") + "</Albums><Tracks>" + track("1", "b2") + "</Tracks>",
         {"A a1", "B b1 b2"},
         nullptr},
        {"two albums of one ID",
         "<Albums>" + album("A", "3") + album("B", "3") + album("C", "4") + "</Albums><Tracks>" +
             track("3", "x") + track("3", "y") + "</Tracks>",
         {"A x y", "B x y", "C"},
         nullptr},
        {"a bad track of the first album after a later album's",
         "<Albums>" + album("A", "0") + album("B", "1") + "</Albums><Tracks>" + track("1", "b1", "z") +
             track("0", "a1") + track("0", "a2", "y") + "</Tracks>",
         {},
         "\"y\""},
        {"a bad track of the second album",
         "<Albums>" + album("A", "0") + album("B", "1") + album("C", "2") + "</Albums><Tracks>" +
             track("1", "b1", "z") + track("0", "a1") + track("1", "b2", "y") + "</Tracks>",
         {"A a1"},
         "\"z\""},
    };
    for (const auto& row : rows) {
        // One file per row, read at every piece size, so each outcome must hold wherever a piece
        // boundary falls.
        TempFolder::Write(dir_ / "c.xml", "<Orvo_Sever_Backup>" + row.body + "</Orvo_Sever_Backup>");
        for (const size_t piece : kPieceSizes) {
            SCOPED_TRACE(std::string(row.name) + ", in pieces of " + std::to_string(piece));
            CBackupXML xml;
            xml.Initialise();
            if (piece != 0) xml.SetParsePieceBytes(piece);
            xml.LoadDocument(dir_ / "c.xml");
            CAlbumList albums;
            std::string text;
            // The albums read before a failure stay in the list, and they are checked below
            // together with the code.
            EXPECT_EQ(CodeOf<CBackupXMLException>([&] { xml.ReadAlbums(albums); }, &text),
                      row.failure ? 4 : 0);
            if (row.failure != nullptr) {
                EXPECT_NE(text.find(row.failure), std::string::npos) << text;
            }
            std::vector<std::string> read;
            for (const CAlbum& a : albums) {
                read.push_back(a.GetTitle());
                for (const CTrack& t : a.GetTracks()) read.back() += " " + t.GetName();
            }
            EXPECT_EQ(read, row.albums);
        }
    }
}

TEST_F(CBackupXMLTest, AppendsToTheGivenList) {
    CBackupXML xml;
    xml.CreateDocument(SmallList());
    // The list starts with one default album, and the two read are appended after it; reading
    // works on a created document, with no load.
    CAlbumList albums(1);
    xml.ReadAlbums(albums);
    EXPECT_EQ(albums.size(), 3u);
}

// TakeAlbums hands over what ReadAlbums gives, appended to the list given, from a loaded document
// (which then holds no albums) and from a written one; a loaded document broken after its first
// album hands that album over and fails as a read does.
TEST_F(CBackupXMLTest, TakeAlbumsHandsOverWhatReadAlbumsGives) {
    // The second album loses its SubGenre, so reading fails with code 4 after the first album has
    // already been appended.
    std::string bad = kSmallListXml;  // the second album without its "SubGenre"
    bad.erase(bad.find("SubGenre=\"Sub\" Title=\"It"), std::string_view("SubGenre=\"Sub\" ").size());
    for (const std::string& text : {std::string(kSmallListXml), bad}) {
        for (size_t before : {0u, 1u}) {
            SCOPED_TRACE(std::to_string(before) +
                         (text == bad ? " albums before, broken" : " albums before"));
            TempFolder::Write(dir_ / "c.xml", text);
            CBackupXML read, taken;
            // Both documents load the same file, so the read and the take can be compared.
            for (CBackupXML* xml : {&read, &taken}) {
                xml->Initialise();
                xml->LoadDocument(dir_ / "c.xml");
            }
            // expected and albums start with the same number of default albums, before.
            CAlbumList expected(before), albums(before), left;
            const int readCode = CodeOf<CBackupXMLException>([&] { read.ReadAlbums(expected); });
            EXPECT_EQ(CodeOf<CBackupXMLException>([&] { taken.TakeAlbums(albums); }), readCode);
            EXPECT_EQ(readCode, text == bad ? 4 : 0);
            EXPECT_TRUE(albums == expected);
            EXPECT_EQ(albums.size(), before + (text == bad ? 1 : 2));
            // After a take the loaded document holds no albums. This read's code is not checked,
            // only that it adds nothing.
            CodeOf<CBackupXMLException>([&] { taken.ReadAlbums(left); });
            EXPECT_TRUE(left.empty());
        }
    }
    CBackupXML written;
    written.CreateDocument(SmallList());
    CAlbumList albums(1);
    // A created document hands over its two albums after the one already in the list.
    written.TakeAlbums(albums);
    ASSERT_EQ(albums.size(), 3u);
    EXPECT_TRUE(albums[1] == SmallList()[0] && albums[2] == SmallList()[1]);
}

TEST_F(CBackupXMLTest, BadCataloguesFailWithTheirCodes) {
    // The album lacks SubGenre, so the file loads and fails only when albums are built, with code
    // 4 and a text naming the missing attribute.
    const std::string album = "<Album Artist=\"A\" CDDBID=\"\" Genre=\"G\" Title=\"T\" ID=\"0\"/>";
    std::string text;
    EXPECT_EQ(
        ReadCode("<Orvo_Sever_Backup><Albums>" + album + "</Albums><Tracks/></Orvo_Sever_Backup>", &text), 4);
    EXPECT_EQ(text.rfind("BackupXML: Failed to create albums from XML.", 0), 0u) << text;
    EXPECT_NE(text.find("SubGenre"), std::string::npos) << text;

    // A file that holds no catalogue says why after the message (why): empty, cut short, another
    // root, or the XML library's reason.
    struct Row {
        const char* name;
        std::string text;
        int code;
        const char* why;
    };
    // Code 10 rows fail in the load and carry their reason after the message. The two code 4 rows
    // load and fail while albums are built, and their text is not checked.
    const Row rows[] = {
        {"not xml", "this is not a catalogue", 10, "The file holds no XML"},
        {"not xml after a declaration", "<?xml version=\"1.0\"?>\r\nnot a catalogue", 10,
         "The file holds no XML"},
        {"an element of too many attributes",
         "<Orvo_Sever_Backup><Albums><Album a0=\"\" a1=\"\" a2=\"\" a3=\"\" a4=\"\" a5=\"\" a6=\"\" a7=\"\" "
         "a8=\"\" a9=\"\" b0=\"\" b1=\"\" b2=\"\" b3=\"\" b4=\"\" b5=\"\" "
         "b6=\"\"/></Albums></Orvo_Sever_Backup>",
         10, "The file holds an element of more than 16 attributes, which no catalogue does"},
        {"an element too long",
         "<Orvo_Sever_Backup><Albums><Album Title=\"" + std::string(16400, 'x') + "\"/>", 10,
         "The file holds an element of more than 16384 bytes, which no catalogue does"},
        {"albums in a namespace",
         "<Orvo_Sever_Backup><c:Albums xmlns:c=\"urn:c\"><Album/></c:Albums></Orvo_Sever_Backup>", 10,
         "The file holds no catalogue: its element \"c:Albums\" is in the namespace \"urn:c\", which no "
         "catalogue's is"},
        {"tracks in a default namespace", "<Orvo_Sever_Backup><Tracks xmlns=\"urn:c\"/></Orvo_Sever_Backup>",
         10,
         "The file holds no catalogue: its element \"Tracks\" is in the namespace \"urn:c\", which no "
         "catalogue's is"},
        {"a track in a namespace",
         "<Orvo_Sever_Backup><Tracks><c:Track xmlns:c=\"urn:c\" AlbumID=\"0\"/></Tracks></Orvo_Sever_Backup>",
         10,
         "The file holds no catalogue: its element \"c:Track\" is in the namespace \"urn:c\", which no "
         "catalogue's is"},
        {"empty file", "", 10, "The file is empty"},
        {"blanks only", " \r\n\t \n", 10, "The file is empty"},
        {"cut short", std::string(kSmallListXml).substr(0, 200), 10,
         "The file is cut short: it ends on line 1 before the end of its catalogue"},
        {"cut short after lines", "<Orvo_Sever_Backup>\n<Albums>\n<Album Artist=\"A\"", 10,
         "The file is cut short: it ends on line 3 before the end of its catalogue"},
        {"cut short after blanks", " \r\n\t<Orvo_Sever_Backup><Albums>", 10,
         "The file is cut short: it ends on line 2 before the end of its catalogue"},
        {"cut inside the root's tag", "<Orvo_Sever_Bac", 10,
         "The file is cut short: it ends on line 1 before the end of its catalogue"},
        {"a tag broken, then bytes the parser waits on",
         std::string("<O<um Artist=\"B\" Ge%\0\0\0 Name=\"x\"/>", 32), 10,
         "The file is not well-formed XML (line 1: "},
        {"a root whose tag is broken", "<_\x01# x=\"1\"/>", 10, "The file is not well-formed XML (line 1: "},
        {"a four-byte encoding", std::string("\0\0\0<\0\0^k", 8), 10,
         "The file is in a four-byte encoding (UCS-4), which no catalogue is"},
        {"a four-byte encoding's mark", std::string("\xFF\xFE\0\0<\0\0\0a\0\0\0/\0\0\0>\0\0\0", 20), 10,
         "The file is in a four-byte encoding (UCS-4), which no catalogue is"},
        {"a two-byte encoding", std::string("\xFF\xFE<\0O\0t\0h\0e\0r\0/\0>\0", 18), 10,
         "The file holds no catalogue: its root element is \"Other\", not \"Orvo_Sever_Backup\""},
        {"more after the catalogue", "<Orvo_Sever_Backup/><Orvo_Sever_Backup/>", 10,
         "The file is not well-formed XML (line 1: Extra content at the end of the document)"},
        {"another root", "<Other><Albums/></Other>", 10,
         "The file holds no catalogue: its root element is \"Other\", not \"Orvo_Sever_Backup\""},
        {"another root, its tag ending the file", "<Other/>", 10,
         "The file holds no catalogue: its root element is \"Other\", not \"Orvo_Sever_Backup\""},
        {"another root after blanks", " \n\t<Other/>", 10,
         "The file holds no catalogue: its root element is \"Other\", not \"Orvo_Sever_Backup\""},
        {"another root, cut short", "<Other><Albums>", 10,
         "The file holds no catalogue: its root element is \"Other\", not \"Orvo_Sever_Backup\""},
        {"the root in a namespace", "<c:Orvo_Sever_Backup xmlns:c=\"urn:c\"><Albums/></c:Orvo_Sever_Backup>",
         10,
         "The file holds no catalogue: its root element \"c:Orvo_Sever_Backup\" is in the namespace "
         "\"urn:c\", which no catalogue's is"},
        {"the root in a default namespace", "<Orvo_Sever_Backup xmlns=\"urn:c\"/>", 10,
         "The file holds no catalogue: its root element \"Orvo_Sever_Backup\" is in the namespace \"urn:c\", "
         "which no catalogue's is"},
        {"id not a number",
         "<Orvo_Sever_Backup><Albums><Album Artist=\"A\" CDDBID=\"\" Genre=\"G\" SubGenre=\"S\" Title=\"T\" "
         "ID=\"x1\"/></Albums></Orvo_Sever_Backup>",
         4, nullptr},
        {"track length missing",
         "<Orvo_Sever_Backup><Albums><Album Artist=\"A\" CDDBID=\"\" Genre=\"G\" SubGenre=\"S\" Title=\"T\" "
         "ID=\"0\"/></Albums><Tracks><Track AlbumID=\"0\" Name=\"n\" "
         "Type=\"1\"/></Tracks></Orvo_Sever_Backup>",
         4, nullptr},
        {"document type with entities",
         "<!DOCTYPE Orvo_Sever_Backup [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<Orvo_Sever_Backup><Albums><Album Artist=\"&b;\" CDDBID=\"\" Genre=\"G\" SubGenre=\"S\" "
         "Title=\"T\" "
         "ID=\"0\"/></Albums></Orvo_Sever_Backup>",
         10, "The file declares a document type, which no catalogue does"},
        {"external entity", "<!DOCTYPE x SYSTEM \"file:///etc/passwd\"><Orvo_Sever_Backup/>", 10,
         "The file declares a document type, which no catalogue does"},
    };
    // Every row runs at each piece size, one byte at a time included, so the reason must not
    // depend on where the file was cut.
    for (const size_t piece : kPieceSizes) {
        pieceBytes_ = piece;
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", in pieces of " + std::to_string(piece));
            EXPECT_EQ(ReadCode(row.text, &text), row.code);
            if (row.why == nullptr) continue;
            EXPECT_EQ(
                text.rfind("BackupXML: Failed to read XML file " + dir_ / "c.xml" + ".\r\n\t" + row.why, 0),
                0u)
                << text;
        }
        // A root with nothing inside is a catalogue of no albums, not a failure.
        EXPECT_EQ(ReadText("<Orvo_Sever_Backup/>").size(), 0u);
        // The root's tag ends with the file, and the file with blanks after the catalogue.
        EXPECT_EQ(ReadText(std::string(kSmallListXml) + " \n").size(), 2u);
    }
}

TEST_F(CBackupXMLTest, FileFailures) {
    CBackupXML xml;
    std::string text;
    // Before Initialise, loading, saving and reading each fail with code 6.
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] { xml.LoadDocument(dir_ / "c.xml"); }), 6);
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] { xml.SaveDocument(dir_ / "c.xml"); }), 6);
    CAlbumList albums;
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] { xml.ReadAlbums(albums); }, &text), 6);
    EXPECT_EQ(text, "BackupXML: XML document is not initialized.");

    xml.Initialise();
    // After Initialise, a missing file is code 10 with the system's reason.
    std::string missing = dir_ / "missing.xml";
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] { xml.LoadDocument(missing); }, &text), 10);
    EXPECT_EQ(text, "BackupXML: Failed to read XML file " + missing + ".\r\n\tNo such file or directory.");
    // A drive-letter path whose letter has no LODKIT_DRIVE_ variable set fails with code 10, and
    // the text names the variable to set.
    EXPECT_EQ(
        CodeOf<CBackupXMLException>([&] { xml.LoadDocument("Q:\\Orvo Server Backup\\Backup.xml"); }, &text),
        10);
    EXPECT_EQ(
        text,
        "BackupXML: Failed to read XML file Q:\\Orvo Server Backup\\Backup.xml.\r\n\tThe drive Q: is not "
        "mapped to a folder. Set LODKIT_DRIVE_Q to the folder that stands for it.");

    xml.CreateDocument(SmallList());
    // Saving into a folder that does not exist is code 7 with the system's reason.
    std::string nowhere = dir_ / "no/folder/c.xml";
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] { xml.SaveDocument(nowhere); }, &text), 7);
    EXPECT_EQ(text, "BackupXML: Failed to save XML file " + nowhere + ".\r\n\tNo such file or directory.");
    // /dev/full accepts the open but fails every write with ENOSPC; the check runs only where that
    // device can be opened.
    if (std::ofstream("/dev/full").good()) {
        EXPECT_EQ(CodeOf<CBackupXMLException>([&] { xml.SaveDocument("/dev/full"); }, &text), 7);
        EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
    }
}

TEST_F(CBackupXMLTest, ControlCharactersCannotBreakTheCatalogue) {
    CAlbumList albums;
    // The control bytes 0x01 and 0x07 become '?', while tab, CR and LF survive the round trip.
    albums.push_back(Album("A\x01", "Tab\there\r\nnext", {Track("bell\x07", 1, 1)}));
    CBackupXML xml;
    xml.CreateDocument(albums);
    xml.SaveDocument(dir_ / "c.xml");
    CAlbumList read = ReadText(TempFolder::Read(dir_ / "c.xml"));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].GetArtist(), "A?");
    EXPECT_EQ(read[0].GetTitle(), "Tab\there\r\nnext");
    EXPECT_EQ(read[0].GetTracks()[0].GetName(), "bell?");
}

// Every text byte, the integer extremes, an empty list, albums without tracks and tracks without
// media: the written bytes are those the XML library itself saves for the document they describe.
TEST_F(CBackupXMLTest, WrittenBytesAreWhatTheXmlLibrarySavesForThem) {
    std::string everyByte;
    // Bytes 1 to 255. Each text field gets all of them, the title those from byte 101 on, and the
    // type and length get the 32-bit extremes.
    for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
    CAlbum odd = Album(everyByte, everyByte.substr(100), {Track(everyByte, INT32_MIN, INT32_MAX, everyByte)});
    // A genre that would close a CDATA section, or open a comment, if it were written unescaped.
    odd.SetGenre("]]> &amp; <!-- -->");
    odd.SetSubGenre("");
    odd.SetCDDBID("\x81\x8D\x8F\x90\x9D");
    struct Row {
        const char* name;
        CAlbumList albums;
    };
    std::vector<Row> rows;
    rows.push_back({"no albums", {}});
    rows.push_back({"an album without tracks", {Album("A", "T", {})}});
    // The second album's one track has type -1, length 0 and no file.
    rows.push_back({"every byte", {odd, Album("B", "U", {Track("no media", -1, 0)})}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBackupXML writer;
        writer.CreateDocument(row.albums);
        writer.SaveDocument(dir_ / "written.xml");
        EXPECT_EQ(TempFolder::Read(dir_ / "written.xml"), SavedByTheXmlLibrary(dir_ / "written.xml"));
    }
    // The carriage return among every byte is not written raw, yet it survives reading, as the
    // expected text below keeps it.
    EXPECT_EQ(TempFolder::Read(dir_ / "written.xml").find("\r"), std::string::npos);
    CAlbumList read = ReadText(TempFolder::Read(dir_ / "written.xml"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].GetTracks()[0].GetType(), INT32_MIN);
    EXPECT_EQ(read[0].GetTracks()[0].GetLength(), INT32_MAX);
    EXPECT_EQ(read[0].GetGenre(), "]]> &amp; <!-- -->");
    std::string expected = everyByte;  // C0 controls but tab, line feed and carriage return: '?'
    for (char& c : expected) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') c = '?';
    }
    // Bytes from 0x80 up come back as written, and the file name goes through the same conversion
    // as the artist.
    EXPECT_EQ(read[0].GetArtist(), expected);
    EXPECT_EQ(read[0].GetTracks()[0].GetMedia().GetFileName(), expected);
}

// Appending album by album gives, after each album, the document CreateDocument makes of the list up
// to it, for saving and for reading alike.
TEST_F(CBackupXMLTest, AppendingGivesWhatCreatingFromTheLongerListGives) {
    const CAlbumList all = SmallList();
    CBackupXML growing;
    // An empty created document is the start that AppendAlbum adds to.
    growing.CreateDocument({});
    for (size_t n = 1; n <= all.size(); ++n) {
        SCOPED_TRACE(n);
        growing.AppendAlbum(all[n - 1]);
        growing.SaveDocument(dir_ / "grown.xml");
        CBackupXML whole;
        // The first n albums, made at once: the reference that the growing document must match.
        whole.CreateDocument(CAlbumList(all.begin(), all.begin() + static_cast<long>(n)));
        whole.SaveDocument(dir_ / "whole.xml");
        EXPECT_EQ(TempFolder::Read(dir_ / "grown.xml"), TempFolder::Read(dir_ / "whole.xml"));
        CAlbumList read;
        growing.ReadAlbums(read);
        ASSERT_EQ(read.size(), n);
        // Appended albums are numbered by position, as CreateDocument numbers them.
        EXPECT_EQ(read.back().GetID(), n - 1);
        EXPECT_EQ(read.back().GetTracks().size(), all[n - 1].GetTracks().size());
    }
    EXPECT_EQ(TempFolder::Read(dir_ / "grown.xml"), kSmallListXml);

    // AppendAlbum is refused with code 6 unless CreateDocument made the document: none at all, one
    // only initialised, and one loaded from a file.
    CBackupXML none;
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] { none.AppendAlbum(all[0]); }), 6);
    none.Initialise();  // a document to load into, not one being written
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] { none.AppendAlbum(all[0]); }), 6);
    none.LoadDocument(dir_ / "grown.xml");
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] { none.AppendAlbum(all[0]); }), 6);
}

// The encrypted catalogue written from memory is the encrypted file of the saved catalogue, and no
// plain catalogue reaches the disk; a loaded document is written the same way.
TEST_F(CBackupXMLTest, SavedEncryptedIsTheSavedFileEncrypted) {
    std::filesystem::create_directory(dir_ / "set");
    COrvoEncrypt crypt(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
    CBackupXML written;
    written.CreateDocument(SmallList());
    written.SaveEncrypted(dir_ / "set/Backup.enc", crypt, "SN-1");
    // The set folder holds one entry, so neither a plain catalogue nor a side file is left beside
    // the encrypted one after a first save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "set"), {}), 1);
    written.SaveDocument(dir_ / "Backup.xml");
    // The reference: the saved plain catalogue encrypted by EncryptFile with the same serial,
    // compared whole.
    crypt.EncryptFile((dir_ / "Backup.xml").c_str(), (dir_ / "expected.enc").c_str(), "SN-1");
    EXPECT_EQ(TempFolder::Read(dir_ / "set/Backup.enc"), TempFolder::Read(dir_ / "expected.enc"));

    CBackupXML loaded;
    loaded.Initialise();
    loaded.LoadDocument(dir_ / "Backup.xml");
    // A loaded document encrypts to the same bytes as the created one it was saved from.
    loaded.SaveEncrypted(dir_ / "loaded.enc", crypt, "SN-1");
    EXPECT_EQ(TempFolder::Read(dir_ / "loaded.enc"), TempFolder::Read(dir_ / "expected.enc"));

    CBackupXML none;
    // A document never created or loaded is code 6, while a missing folder fails inside the
    // encryption with its own code 3.
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] { none.SaveEncrypted(dir_ / "x.enc", crypt, "SN-1"); }), 6);
    EXPECT_EQ(CodeOf<COrvoEncryptException>(
                  [&] { written.SaveEncrypted(dir_ / "no/folder/Backup.enc", crypt, "SN-1"); }),
              3);
}

// After each album the catalogue at the path is the newest, the one before it waits beside it to be
// written over, and a rewrite that fails leaves the newest one as it was.
TEST_F(CBackupXMLTest, RewritesReplaceTheCatalogueOnlyWhenTheNewOneIsWhole) {
    COrvoEncrypt crypt(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
    const std::string path = dir_ / "Backup.enc";
    auto decrypted = [&](const std::string& file) {
        crypt.DecryptFile(file.c_str(), (dir_ / "plain.xml").c_str(), "SN-1");
        return ReadText(TempFolder::Read(dir_ / "plain.xml"));
    };
    const CAlbumList all = SmallList();
    CBackupXML xml;
    xml.CreateDocument({});
    // Each save leaves the newest catalogue at path and moves the one before it to the side file.
    for (size_t n = 1; n <= all.size(); ++n) {
        SCOPED_TRACE(n);
        xml.AppendAlbum(all[n - 1]);
        xml.SaveEncrypted(path, crypt, "SN-1");
        EXPECT_EQ(decrypted(path).size(), n);
    }
    EXPECT_EQ(CBackupXML::SideFile(path), path + ".new");
    // After the second save, the side file holds the one-album catalogue that stood at path
    // before.
    EXPECT_EQ(decrypted(path + ".new").size(), all.size() - 1);

    const std::string newest = TempFolder::Read(path);
    std::filesystem::remove(path + ".new");
    // A folder where the side file goes makes the next rewrite fail before path is touched.
    std::filesystem::create_directory(path + ".new");  // the side file cannot be written
    xml.AppendAlbum(all[0]);
    // The failure is the encryption's code 3, and path still holds the two-album catalogue.
    EXPECT_EQ(CodeOf<COrvoEncryptException>([&] { xml.SaveEncrypted(path, crypt, "SN-1"); }), 3);
    EXPECT_EQ(TempFolder::Read(path), newest);
    std::filesystem::remove(path + ".new");

    // With the folder gone the rewrite succeeds; the document now holds three albums, with all[0]
    // appended twice.
    xml.SaveEncrypted(path, crypt, "SN-1");
    // RemoveSideFile deletes the previous catalogue once it is no longer needed.
    CBackupXML::RemoveSideFile(path);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    EXPECT_EQ(decrypted(path).size(), all.size() + 1);
    CBackupXML::RemoveSideFile(path);  // none there: nothing happens
}

// An encrypted catalogue read below its root: every cause of a failure is named after the message.
// The caller's own text (the password hint) stands only for decrypted bytes that are no XML at
// all; decrypted XML that is refused is named as a plain catalogue's would be. A folder that is a
// link is refused.
TEST_F(CBackupXMLTest, AnEncryptedCatalogueThatCannotBeReadSaysWhy) {
    COrvoEncrypt crypt(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
    CBackupXML written;
    written.CreateDocument(SmallList());
    std::filesystem::create_directories(dir_ / "elsewhere");
    written.SaveEncrypted(dir_ / "elsewhere/Backup.enc", crypt, "SN-1");
    std::filesystem::create_directory(dir_ / "linked");
    std::filesystem::create_directory_symlink(dir_ / "elsewhere", dir_ / "linked/Orvo Server Backup");
    const std::string xml = kSmallListXml;
    const std::string hint = "the password may be wrong";
    // Each row gets its own root folder. The code 10 rows name their cause after the usual prefix,
    // and only a wrong password or decrypted bytes that are no XML use the caller's hint. Code 9,
    // for the linked folder, is checked as the whole text; the missing file gives the system's
    // reason.
    const struct {
        const char* name;
        std::string root;
        std::string plain;  // encrypted with "SN-1" below root; none for a root made above
        const char* password;
        int code;
        std::string cause;  // after the message; the whole text for code 9
    } rows[] = {
        {"read", "read", xml, "SN-1", 0, ""},
        {"a wrong password", "wrong", xml, "SN-2", 10, hint},
        {"no XML at all", "text", "this is not a catalogue", "SN-1", 10, hint},
        {"nothing", "empty", "", "SN-1", 10, "The file is empty"},
        {"cut short", "cut", xml.substr(0, 200), "SN-1", 10,
         "The file is cut short: it ends on line 1 before the end of its catalogue"},
        {"another root", "other", "<Other><Albums/></Other>", "SN-1", 10,
         "The file holds no catalogue: its root element is \"Other\", not \"Orvo_Sever_Backup\""},
        {"broken further on", "broken", xml.substr(0, 300) + "<<" + xml.substr(300), "SN-1", 10,
         "The file is not well-formed XML (line 1: "},
        {"a document type", "doctype", "<!DOCTYPE Orvo_Sever_Backup>" + xml, "SN-1", 10,
         "The file declares a document type, which no catalogue does"},
        {"a backup folder that is a link", "linked", "", "SN-1", 9,
         "BackupXML: Failed to read XML file " + dir_ / "linked/Orvo Server Backup/Backup.enc" +
             ".\r\n\tThe file or a folder on its path is a link, which is not followed."},
        {"missing", "none", "", "SN-1", 10, "No such file or directory"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string root = dir_ / row.root;
        const std::string path = root + "/Orvo Server Backup/Backup.enc";
        // The linked root reaches a catalogue written elsewhere through its link, and the missing
        // root has none, so neither gets a file here.
        if (row.root != "linked" && row.root != "none") {
            std::filesystem::create_directories(root + "/Orvo Server Backup");
            // Always encrypted with SN-1; the wrong-password row then loads with SN-2.
            crypt.EncryptMemory({row.plain}, path.c_str(), "SN-1");
        }
        for (const size_t piece : kPieceSizes) {
            SCOPED_TRACE(piece);
            CBackupXML read;
            read.Initialise();
            if (piece != 0) read.SetParsePieceBytes(piece);
            std::string text;
            EXPECT_EQ(CodeOf<CBackupXMLException>(
                          [&] {
                              read.LoadEncrypted(root, "Orvo Server Backup/Backup.enc", crypt, row.password,
                                                 hint);
                          },
                          &text),
                      row.code);
            if (row.code == 9) {
                EXPECT_EQ(text, row.cause);
            } else if (row.code != 0) {
                EXPECT_EQ(text.rfind("BackupXML: Failed to read XML file " + path + ".\r\n\t" + row.cause, 0),
                          0u)
                    << text;
                // Refused XML must not be blamed on the password.
                if (row.cause != hint) {
                    EXPECT_EQ(text.find(hint), std::string::npos) << text;
                }
            }
        }
    }
}

// A load asks for the abort between two pieces of its file, each parsed as it is read, plain or
// decrypted, and once parsed every so many albums and tracks; a read before it reads and every so
// many albums and tracks. The user's abort is the catalogue's own, and a load it stopped leaves the
// document that was loaded before.
TEST_F(CBackupXMLTest, LoadsAndReadsAskForTheAbort) {
    CAlbumList albums;
    // 1500 albums of 12 tracks make a file longer than two parse pieces, as the assert below
    // checks.
    for (int a = 0; a < 1500; ++a) {
        std::vector<CTrack> tracks;
        for (int t = 1; t <= 12; ++t)
            tracks.push_back(Track("Track " + std::to_string(t), 1, 200,
                                   "E:\\Orvo Server Backup\\Album title " + std::to_string(a) + "\\" +
                                       std::to_string(t) + "_Track.enc"));
        albums.push_back(Album("Artist", "Album title " + std::to_string(a), tracks));
    }
    CBackupXML writer;
    writer.CreateDocument(albums);
    writer.SaveDocument(dir_ / "big.xml");
    writer.CreateDocument(SmallList());
    writer.SaveDocument(dir_ / "small.xml");
    COrvoEncrypt crypt(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
    std::filesystem::create_directory(dir_ / "Orvo Server Backup");
    crypt.EncryptFile((dir_ / "big.xml").c_str(), (dir_ / "Orvo Server Backup/Backup.enc").c_str(), "SN-1");
    const uint64_t size = std::filesystem::file_size(dir_ / "big.xml");
    ASSERT_GT(size, 2 * CBackupXML::kParsePieceBytes);
    // Pieces are rounded up: a file of 2.5 pieces is read in 3, with 2 questions between them.
    const int pieces =
        static_cast<int>((size + CBackupXML::kParsePieceBytes - 1) / CBackupXML::kParsePieceBytes);
    // Each album element plus its 12 track elements: 1500 × 13 = 19500.
    const int elements = static_cast<int>(albums.size() * 13);  // the albums and their tracks
    // Whole questions only; the integer division drops any remainder smaller than
    // kElementsPerAbortQuestion.
    const int perRead = elements / static_cast<int>(CBackupXML::kElementsPerAbortQuestion);

    CBackupXML xml;
    xml.Initialise();
    xml.SetAbortToken(&token_);
    xml.LoadDocument(dir_ / "big.xml");
    EXPECT_EQ(asked_, pieces - 1 + perRead);  // between the pieces, then as the albums are put together
    asked_ = 0;
    xml.LoadEncrypted(dir_.path(), "Orvo Server Backup/Backup.enc", crypt, "SN-1", "no XML");
    // The decrypted load asks exactly as often, since its pieces and elements are the same.
    EXPECT_EQ(asked_, pieces - 1 + perRead);
    asked_ = 0;
    CAlbumList read;
    xml.ReadAlbums(read);
    EXPECT_EQ(read.size(), albums.size());
    // A read asks once before it starts and then once per batch of elements, as the load did.
    EXPECT_EQ(asked_, 1 + perRead);

    // Aborted at the first question of each: the catalogue's abort.
    aborted_ = true;
    CAlbumList small;
    xml.LoadDocument(dir_ / "small.xml");  // one piece of few elements: nothing asked_
    std::string text;
    // Code 11 with its own text, not a parse failure.
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] { xml.LoadDocument(dir_ / "big.xml"); }, &text), 11);
    EXPECT_EQ(text, "BackupXML: Reading the catalogue has been aborted.");
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] {
                  xml.LoadEncrypted(dir_.path(), "Orvo Server Backup/Backup.enc", crypt, "SN-1", "");
              }),
              11);
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] { xml.ReadAlbums(small); }), 11);
    EXPECT_TRUE(small.empty());
    xml.SetAbortToken(nullptr);
    xml.ReadAlbums(small);
    EXPECT_EQ(small.size(), 2u);  // the small one: the big loads were stopped

    // The decryption's own abort, asked_ of its sink, is the catalogue's abort too.
    RecordingSink sink;
    // The sink aborts from its first progress call on, and the call below makes that happen before
    // decryption starts.
    sink.abortAfter = 1;
    COrvoEncrypt asking(&sink, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
    sink.Progress("", 1);  // aborted from now on
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] {
                  xml.LoadEncrypted(dir_.path(), "Orvo Server Backup/Backup.enc", asking, "SN-1", "");
              }),
              11);
}

// Each piece of the file goes to the parser as it is read: a document broken in its first piece
// is refused without the rest of the file being read, so without a single abort question.
TEST_F(CBackupXMLTest, ADocumentBrokenEarlyIsReadNoFurther) {
    // "</Tracks>" closes an element where "<Albums>" is open, so the first piece is not
    // well-formed. The padding past three pieces means a question would come after the first piece
    // if parsing went on.
    std::string text = "<Orvo_Sever_Backup><Albums></Tracks>";
    text.resize(3 * CBackupXML::kParsePieceBytes, ' ');
    TempFolder::Write(dir_ / "broken.xml", text + "</Albums></Orvo_Sever_Backup>");
    CBackupXML xml;
    xml.Initialise();
    xml.SetAbortToken(&token_);
    std::string message;
    EXPECT_EQ(CodeOf<CBackupXMLException>([&] { xml.LoadDocument(dir_ / "broken.xml"); }, &message), 10);
    EXPECT_NE(message.find("The file is not well-formed XML (line 1: "), std::string::npos) << message;
    // No question was asked, so the second piece was never read.
    EXPECT_EQ(asked_, 0);
}

// A backup set as the commands make one: encrypted track files and an encrypted catalogue on a
// drive, read back and decrypted.
TEST_F(CBackupXMLTest, EncryptedSetReadsBack) {
    // Drive E maps to dir_, so the E: paths of the catalogue and of the track files resolve inside
    // the temporary folder.
    ScopedEnv drive("LODKIT_DRIVE_E", dir_.path());
    std::filesystem::create_directory(dir_ / "Orvo Server Backup");
    const std::string base = "E:\\Orvo Server Backup";
    const std::string serial = "SN-000123";
    CAlbumList albums;
    for (int a = 0; a < 2; ++a) {
        // Both albums share a title; the expected file name below shows the second one's tracks in
        // a folder named Same Title(1).
        CAlbum album = Album("Artist", "Same Title", {});
        for (int t = 1; t <= 2; ++t) {
            CTrack track = Track("Track " + std::to_string(t), t == 2 ? 4 : 1, 60);
            track.SetHasMedia(true);
            track.MakeMediaPath(base, album.GetTitle(), t);
            // The host path: the file name without its leading E: and backslash, with backslashes
            // turned to slashes, under dir_.
            std::string host = dir_.path() + "/" + track.GetMedia().GetFileName().substr(3);
            std::replace(host.begin(), host.end(), '\\', '/');
            TempFolder::Write(host, "audio " + std::to_string(a) + "." + std::to_string(t));
            // EncryptMedia gets the serial the catalogue is encrypted with, and each track file is
            // decrypted with it at the end.
            EncryptMedia(track, serial, nullptr);
            album.GetTracks().push_back(track);
        }
        albums.push_back(album);
    }
    CBackupXML writer;
    writer.CreateDocument(albums);
    writer.SaveDocument(base + "\\Backup.xml");
    COrvoEncrypt crypt(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
    crypt.EncryptFile((base + "\\Backup.xml").c_str(), (base + "\\Backup.enc").c_str(), serial.c_str());
    // Only the encrypted catalogue is left, so the load below reads the one decrypted from it.
    std::filesystem::remove(dir_ / "Orvo Server Backup/Backup.xml");

    crypt.DecryptFile((base + "\\Backup.enc").c_str(), (base + "\\Backup.xml").c_str(), serial.c_str());
    CBackupXML reader;
    reader.Initialise();
    reader.LoadDocument(base + "\\Backup.xml");
    CAlbumList restored;
    reader.ReadAlbums(restored);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[1].GetTracks()[1].GetMedia().GetFileName(),
              "E:\\Orvo Server Backup\\Same Title(1)\\02_Track 2.enc");
    for (int a = 0; a < 2; ++a) {
        for (int t = 1; t <= 2; ++t) {
            const std::string& file = restored[a].GetTracks()[t - 1].GetMedia().GetFileName();
            // Track file names are drive-letter paths; decrypting each gives back the bytes
            // written for its album and track.
            crypt.DecryptFile(file.c_str(), (dir_ / "plain").c_str(), serial.c_str());
            EXPECT_EQ(TempFolder::Read(dir_ / "plain"),
                      "audio " + std::to_string(a) + "." + std::to_string(t));
        }
    }
}

}  // namespace
