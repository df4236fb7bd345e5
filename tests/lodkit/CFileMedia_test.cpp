/*
 * Checks how CFileMedia and CTrack turn a track name, index, type and album title into a file path
 * under drive B:, when they make or remove folders, and how sizes, deletions and placeholders
 * succeed or fail. The fixture points LODKIT_DRIVE_B at a fresh temporary folder and makes Base
 * inside it, so every B:\Base path lands there. PathOf builds a path through
 * CTrack::MakeMediaPath, which also makes the album folder. Failures are compared by the code
 * CodeOf returns for a CFileMediaException and by its full text.
 */
#include "media/CFileMedia.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ExceptionCode.h"
#include "NonLatin.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "media/CFileMediaException.h"
#include "media/CTrack.h"
#include "program/LKMessageBases.h"

namespace {

namespace fs = std::filesystem;

// Media paths under drive B:, which maps to a fresh folder holding the base folder "Base".
class CFileMediaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitMessageBases();
        // Overwrite is on, so a value already in the environment never wins over this test's
        // folder.
        setenv("LODKIT_DRIVE_B", drive_.path().c_str(), 1);
        fs::create_directory(drive_ / "Base");
    }
    // Unset so that nothing run after the test resolves B: to this test's folder.
    void TearDown() override { unsetenv("LODKIT_DRIVE_B"); }

    // Type 1 is the default, and the rows below show a type-1 track ending in .mp3.
    static CTrack Track(const std::string& name, int type = 1) {
        CTrack track;
        track.SetName(name);
        track.SetType(type);
        return track;
    }
    // The path of track index in album folder title under B:\Base.
    static std::string PathOf(const std::string& name, int index, const std::string& title = "Abbey Road",
                              int type = 1) {
        CTrack track = Track(name, type);
        // MakeMediaPath also creates the album folder under B:\Base, as
        // FolderNamesAreCutAndCleaned checks, so calls with the same title see each other's
        // folders.
        track.MakeMediaPath("B:\\Base", title, index);
        return track.GetMedia().GetFileName();
    }

    TempFolder drive_;
};

TEST_F(CFileMediaTest, TrackFileNames) {
    struct Row {
        const char* name;
        std::string track;
        int index;
        int type;
        std::string expected;
    };
    // The index is written as two digits and an underscore before the name. Types 1 and 0 end in
    // .mp3 and type 4 in .wav, while type 2 and the type-1 name Vol.5 get no extension here. The
    // last row shows the 50-character cut applies to the whole stem: '01_' plus 47 of the 50
    // digits.
    const Row rows[] = {
        {"forbidden characters", "Up/Down: Live?", 3, 1, "B:\\Base\\Abbey Road\\03_Up_Down_ Live_.mp3"},
        {"final dot", "Intro.", 1, 1, "B:\\Base\\Abbey Road\\01_Intro_.mp3"},
        {"final blank, second dot stays", "Intro.. ", 1, 2, "B:\\Base\\Abbey Road\\01_Intro.._"},
        {"looks like an extension", "Vol.5", 2, 1, "B:\\Base\\Abbey Road\\02_Vol.5"},
        {"wav", "Come Together", 1, 4, "B:\\Base\\Abbey Road\\01_Come Together.wav"},
        {"unknown type is mp3", "Something", 12, 0, "B:\\Base\\Abbey Road\\12_Something.mp3"},
        {"quote pipe star angle", "a\"b|c*d<e>f\\g", 1, 1, "B:\\Base\\Abbey Road\\01_a_b_c_d_e_f_g.mp3"},
        {"name cut to 50", "01234567890123456789012345678901234567890123456789", 1, 1,
         "B:\\Base\\Abbey Road\\01_01234567890123456789012345678901234567890123456.mp3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PathOf(row.track, row.index, "Abbey Road", row.type), row.expected);
        // The folder goes after every row because an index-1 track whose album folder already
        // exists gets a new numbered folder (see SecondAlbumOfTheSameTitleGetsItsOwnFolder), which
        // would move the later index-1 rows out of Abbey Road.
        fs::remove_all(drive_ / "Base/Abbey Road");
    }
}

TEST_F(CFileMediaTest, FolderNamesAreCutAndCleaned) {
    std::string title(60, 'T');
    // A 60-character title with a dot at position 49 is cut to 50, leaving that dot last, and the
    // dot is then replaced like any final dot, giving 49 T's and '_'. So the cut comes before the
    // cleaning.
    title[49] = '.';
    EXPECT_EQ(PathOf("x", 1, title), "B:\\Base\\" + std::string(49, 'T') + "_\\01_x.mp3");
    EXPECT_EQ(PathOf("x", 1, "AC/DC: Live"), "B:\\Base\\AC_DC_ Live\\01_x.mp3");
    // '..' loses only its final dot, and an empty title becomes '_' as a folder, although
    // SanitiseName leaves an empty string empty.
    EXPECT_EQ(PathOf("x", 1, ".."), "B:\\Base\\._\\01_x.mp3");
    EXPECT_EQ(PathOf("x", 1, ""), "B:\\Base\\_\\01_x.mp3");
    EXPECT_TRUE(fs::is_directory(drive_ / "Base/AC_DC_ Live"));
}

TEST_F(CFileMediaTest, SecondAlbumOfTheSameTitleGetsItsOwnFolder) {
    std::vector<std::string> first, second;
    // Each file of the first album is written before the next path is asked for, so indexes 2 and
    // 3 still go to the folder that index 1 chose.
    for (int i = 1; i <= 3; ++i) {
        first.push_back(PathOf("Song", i, "Greatest Hits"));
        TempFolder::Write(drive_ / ("Base/Greatest Hits/0" + std::to_string(i) + "_Song.mp3"), "first album");
    }
    // The second album's index 1 finds Greatest Hits already there and takes Greatest Hits(1), and
    // indexes 2 and 3 follow it into that folder.
    for (int i = 1; i <= 3; ++i) second.push_back(PathOf("Song", i, "Greatest Hits"));
    EXPECT_EQ(first[0], "B:\\Base\\Greatest Hits\\01_Song.mp3");
    EXPECT_EQ(first[2], "B:\\Base\\Greatest Hits\\03_Song.mp3");
    EXPECT_EQ(second[0], "B:\\Base\\Greatest Hits(1)\\01_Song.mp3");
    EXPECT_EQ(second[1], "B:\\Base\\Greatest Hits(1)\\02_Song.mp3");
    EXPECT_EQ(second[2], "B:\\Base\\Greatest Hits(1)\\03_Song.mp3");
    // An empty Greatest Hits(2) is skipped just like the empty (1), so index 1 takes (3): a
    // folder's existence alone keeps a new album out of it.
    fs::create_directory(drive_ / "Base/Greatest Hits(2)");
    EXPECT_EQ(PathOf("Song", 1, "Greatest Hits"), "B:\\Base\\Greatest Hits(3)\\01_Song.mp3");
    EXPECT_EQ(PathOf("Song", 2, "Greatest Hits"), "B:\\Base\\Greatest Hits(3)\\02_Song.mp3");
}

TEST_F(CFileMediaTest, TheLengthRuleCounts260AsFitting) {
    // base + folder + name + extension + 4: "B:\Base" (7) + 50 + 50 + 4 + 4 = 115; pad the base.
    std::string deep = "B:\\Base\\" + std::string(137, 'd');  // 145 characters
    fs::create_directory(drive_ / ("Base/" + std::string(137, 'd')));
    // Both bases are made beforehand so the 253 and 260 cases get past folder creation. The 261
    // base is never made, yet it fails with the length code 6 and not code 7, so the length is
    // checked before any folder is made.
    fs::create_directory(drive_ / ("Base/" + std::string(137, 'd') + "1234567"));
    std::string folder(50, 'f');
    std::string name(50, 'n');
    CFileMedia media;
    media.BuildPath(deep, folder, name, ".mp3", true);  // 145 + 50 + 50 + 4 + 4 = 253
    EXPECT_FALSE(media.GetFileName().empty());
    CFileMedia exact;
    // Exactly 260 characters still fits; CodeOf returns 0 when nothing is thrown.
    EXPECT_EQ(
        CodeOf<CFileMediaException>([&] { exact.BuildPath(deep + "1234567", folder, name, ".mp3", true); }),
        0);  // 260
    CFileMedia over;
    std::string text;
    EXPECT_EQ(CodeOf<CFileMediaException>(
                  [&] { over.BuildPath(deep + "12345678", folder, name, ".mp3", true); }, &text),
              6);  // 261
    EXPECT_EQ(text, "Media Stream Error: Failed to get media as destination path is too long.");
    // A path refused for its length leaves no file name set.
    EXPECT_TRUE(over.GetFileName().empty());
}

TEST_F(CFileMediaTest, UnmakeableFolderFailsWithItsPath) {
    CFileMedia media;
    std::string text;
    // B:\Missing does not exist and its parent folder is not made, so creating B:\Missing\Album
    // fails with code 7, and the text ends with the system's reason.
    EXPECT_EQ(CodeOf<CFileMediaException>(
                  [&] { media.BuildPath("B:\\Missing", "Album", "01_x", ".mp3", true); }, &text),
              7);
    EXPECT_EQ(text,
              "Media Stream Error: Failed to create folder 'B:\\Missing\\Album' for media.\r\n\t"
              "No such file or directory.");
}

TEST_F(CFileMediaTest, DeletingTheLastFileRemovesOnlyFoldersTheProgramMade) {
    CTrack one = Track("One"), two = Track("Two");
    one.MakeMediaPath("B:\\Base", "Album", 1);
    two.MakeMediaPath("B:\\Base", "Album", 2);
    TempFolder::Write(drive_ / "Base/Album/01_One.mp3", "1");
    TempFolder::Write(drive_ / "Base/Album/02_Two.mp3", "2");
    // Album still holds 02_Two.mp3, so deleting One keeps the folder. Deleting Two empties it, and
    // the folder the program made goes as well.
    one.GetMedia().Delete();
    EXPECT_TRUE(fs::is_directory(drive_ / "Base/Album"));
    two.GetMedia().Delete();
    EXPECT_FALSE(fs::exists(drive_ / "Base/Album"));

    // A file straight in a folder the user gave (a restore or temp folder) leaves it in place.
    fs::create_directory(drive_ / "Restore");
    TempFolder::Write(drive_ / "Restore/01_One.mp3", "1");
    CFileMedia temp;
    // The path is set directly rather than through MakeMediaPath, so this media made no folder of
    // its own and Restore stays.
    temp.SetFileName("B:\\Restore\\01_One.mp3");
    temp.Delete();
    EXPECT_FALSE(fs::exists(drive_ / "Restore/01_One.mp3"));
    EXPECT_TRUE(fs::is_directory(drive_ / "Restore"));

    // Nor is an album folder that was there before the program ran ever removed.
    fs::create_directory(drive_ / "Base/Old");
    CTrack later = Track("x");
    // Index 2 does not ask for a new folder, so the track goes into the Old folder that was
    // already there, and deleting its only file leaves Old in place.
    later.MakeMediaPath("B:\\Base", "Old", 2);
    TempFolder::Write(drive_ / "Base/Old/02_x.mp3", "x");
    later.GetMedia().Delete();
    EXPECT_TRUE(fs::is_directory(drive_ / "Base/Old"));
}

TEST_F(CFileMediaTest, SizeAndDeleteFailures) {
    CFileMedia none;
    std::string text;
    // Without a file name, GetSize fails with code 1 and Delete with code 2. A named file that is
    // missing fails with 3 for the size and 5 for the delete.
    EXPECT_EQ(CodeOf<CFileMediaException>([&] { none.GetSize(); }, &text), 1);
    EXPECT_EQ(text, "Media Stream Error: Failed to get media size as no file name was specified.");
    EXPECT_EQ(CodeOf<CFileMediaException>([&] { none.Delete(); }), 2);
    CFileMedia missing;
    missing.SetFileName("B:\\Base\\gone.mp3");
    EXPECT_EQ(CodeOf<CFileMediaException>([&] { missing.GetSize(); }, &text), 3);
    EXPECT_EQ(text,
              "Media Stream Error: Failed to get media size due to file access error using "
              "B:\\Base\\gone.mp3.\r\n\tNo such file or directory.");
    EXPECT_EQ(CodeOf<CFileMediaException>([&] { missing.Delete(); }, &text), 5);
    // Only the start of the delete text is checked, since the system's reason follows it; rfind
    // from position 0 tests for a prefix.
    EXPECT_EQ(text.rfind("Media Stream Error: Failed to delete media B:\\Base\\gone.mp3.\r\n\t", 0), 0u);
    CFileMedia present;
    present.SetFileName("B:\\Base\\here.mp3");
    TempFolder::Write(drive_ / "Base/here.mp3", "12345");
    // GetSize counts bytes, so the five-character file gives 5.
    EXPECT_EQ(present.GetSize(), 5u);
}

// Under a host folder with a non-Latin name, an album folder and track file named from a server's
// Windows-1252 titles are made with those titles in UTF-8 and the folder's bytes unchanged.
TEST_F(CFileMediaTest, TrackFilesUnderAHostFolderOfAnyName) {
    // Converting the fs::path gives a string with '/' separators, so the expected names below are
    // joined with '/'.
    const std::string base = drive_ / kNonLatin;
    ASSERT_TRUE(fs::create_directory(base));
    CFileMedia media;
    media.BuildPath(base, "Caf\xE9 Tacuba", "01_R\xEAve", ".mp3", true);
    EXPECT_EQ(media.GetFileName(), base + "/Caf\xC3\xA9 Tacuba/01_R\xC3\xAAve.mp3");
    EXPECT_TRUE(fs::is_directory(base + "/Caf\xC3\xA9 Tacuba"));
    // The placeholder is written at the built name and holds that many zero bytes.
    media.CreatePlaceholder(3);
    EXPECT_EQ(TempFolder::Read(media.GetFileName()), std::string(3, '\0'));
    media.Delete();  // and the album folder it made goes with its last file
    EXPECT_FALSE(fs::exists(base + "/Caf\xC3\xA9 Tacuba"));
    // Only the album folder that BuildPath made is removed; the host folder given as the base
    // stays.
    EXPECT_TRUE(fs::is_directory(base));
}

// A placeholder without a file name goes to the system's temporary folder, whatever its name.
TEST_F(CFileMediaTest, PlaceholderInATemporaryFolderOfAnyName) {
    const std::string tmp = drive_ / kNonLatin;
    ASSERT_TRUE(fs::create_directory(tmp));
    CFileMedia temp;
    {
        // TMPDIR is set only inside this block. The file name is fixed when CreatePlaceholder
        // runs, so it stays under tmp after the variable is restored.
        ScopedEnv tmpdir("TMPDIR", tmp);
        temp.CreatePlaceholder(100);
    }
    // Checks that the name starts with the folder followed by a file name beginning with lod.
    ASSERT_EQ(temp.GetFileName().rfind(tmp + "/lod", 0), 0u) << temp.GetFileName();
    EXPECT_EQ(TempFolder::Read(temp.GetFileName()), std::string(100, '\0'));
    temp.Delete();
    // Delete leaves nothing behind in the temporary folder.
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(CFileMediaTest, Placeholders) {
    CFileMedia media;
    media.SetFileName("B:\\Base\\Loose\\01_Missing.mp3");
    // Loose does not exist under Base, so CreatePlaceholder makes it and then writes 16000 zero
    // bytes.
    media.CreatePlaceholder(16000);
    EXPECT_EQ(TempFolder::Read(drive_ / "Base/Loose/01_Missing.mp3"), std::string(16000, '\0'));
    media.Delete();
    EXPECT_FALSE(fs::exists(drive_ / "Base/Loose/01_Missing.mp3"));
    EXPECT_TRUE(fs::is_directory(drive_ / "Base/Loose"));  // made for the placeholder, not as an album folder

    CFileMedia temp;
    // With no file name set, the placeholder goes to the system's temporary folder.
    temp.CreatePlaceholder(100);
    ASSERT_FALSE(temp.GetFileName().empty());
    EXPECT_NE(temp.GetFileName().find("/lod"), std::string::npos);
    EXPECT_EQ(temp.GetSize(), 100u);
    // The folder is taken before Delete so that it can still be checked afterwards.
    std::string folder = fs::path(temp.GetFileName()).parent_path();
    temp.Delete();
    EXPECT_FALSE(fs::exists(temp.GetFileName()));
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(CFileMediaTest, SanitiseName) {
    // SanitiseName rewrites the string in place. A final dot or blank becomes '_', but only the
    // last character changes, so 'a. ' keeps its dot. An embedded NUL (kept by building the string
    // with its length of 3), control characters below 0x20 and DEL become '_', while bytes from
    // 0x80 up stay.
    const std::pair<std::string, std::string> rows[] = {
        {"", ""},
        {".", "_"},
        {"a. ", "a._"},
        {"x?y", "x_y"},
        {std::string("a\0b", 3), "a_b"},
        {"\xE9t\xE9", "\xE9t\xE9"},
        // Control characters and DEL: a catalogue cannot hold them all, and a terminal acts on them.
        {"a\x01"
         "b\x1F",
         "a_b_"},
        {"\x1B]0;title\x07", "_]0;title_"},
        {"tab\there\r\n", "tab_here__"},
        {"del\x7F", "del_"},
        {"\x80\x9F \xFF", "\x80\x9F \xFF"},  // Windows-1252 letters and signs stay
    };
    for (const auto& row : rows) {
        std::string text = row.first;
        CFileMedia::SanitiseName(text);
        EXPECT_EQ(text, row.second);
    }
}

}  // namespace
