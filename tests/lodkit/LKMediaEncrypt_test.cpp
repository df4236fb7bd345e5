// The encryption of a backup's track files: the encrypted file takes the plain one's place, and a
// failure leaves neither behind.
#include "backupset/LKMediaEncrypt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "RecordingSink.h"
#include "ReferenceCipher.h"
#include "TempFolder.h"
#include "program/LKMessageBases.h"

namespace {

CTrack Track(const std::string& name) {
    CTrack track;
    track.SetName(name);
    track.SetType(1);
    track.SetLength(10);
    return track;
}

// A track with media whose file is to go on drive B, a folder of the test's.
class CTrackEncryptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitMessageBases();
        setenv("LODKIT_DRIVE_B", dir.path().c_str(), 1);
        track.SetHasMedia(true);
        track.MakeMediaPath("B:\\", "Abbey Road", 1);
    }
    void TearDown() override { unsetenv("LODKIT_DRIVE_B"); }

    TempFolder dir;
    CTrack track = Track("Come Together");
};

TEST_F(CTrackEncryptTest, EncryptMediaReplacesThePlainFile) {
    ASSERT_EQ(track.GetMedia().GetFileName(), "B:\\Abbey Road\\01_Come Together.mp3");
    TempFolder::Write(dir / "Abbey Road/01_Come Together.mp3", "audio bytes");
    EncryptMedia(track, "SERIAL", nullptr);
    EXPECT_EQ(track.GetMedia().GetFileName(), "B:\\Abbey Road\\01_Come Together.enc");
    EXPECT_FALSE(std::filesystem::exists(dir / "Abbey Road/01_Come Together.mp3"));
    EXPECT_EQ(TempFolder::Read(dir / "Abbey Road/01_Come Together.enc"),
              reference::Rc4(reference::PasswordKey("SERIAL"), "audio bytes"));

    CTrack silent = Track("Silent");
    silent.SetMediaFileName("B:\\Abbey Road\\02_Silent.mp3");
    EncryptMedia(silent, "SERIAL", nullptr);  // no media: nothing happens
    EXPECT_EQ(silent.GetMedia().GetFileName(), "B:\\Abbey Road\\02_Silent.mp3");
}

// An encryption that fails (here the user's abort in mid-file) leaves neither the plain file nor
// a part of the encrypted one: a backup set only ever holds whole encrypted files.
TEST_F(CTrackEncryptTest, AnEncryptionThatFailsLeavesNoFileBehind) {
    TempFolder::Write(dir / "Abbey Road/01_Come Together.mp3", std::string(4 << 20, 'a'));
    RecordingSink sink;
    sink.abortAfter = 1;
    EXPECT_ANY_THROW(EncryptMedia(track, "SERIAL", &sink));
    EXPECT_FALSE(std::filesystem::exists(dir / "Abbey Road/01_Come Together.mp3"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Abbey Road/01_Come Together.enc"));
}

}  // namespace
