// What decryption reads of a source that grows while it is read: never more than the source held
// when the call measured it; and files the caller has opened, read and written through the file
// objects themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "RecordingSink.h"
#include "ReferenceCipher.h"
#include "TempFolder.h"
#include "backupset/COrvoEncrypt.h"
#include "backupset/COrvoEncryptException.h"
#include "program/LKMessageBases.h"

namespace {

const char* const kPassword = "F00123456789";

// A sink that appends bytes to a file at its first progress call, as a source that grows while it
// is decrypted.
class GrowingSink : public RecordingSink {
  public:
    GrowingSink(std::string path, std::string more) : path_(std::move(path)), more_(std::move(more)) {}
    void Progress(const std::string& label, int percent) override {
        RecordingSink::Progress(label, percent);
        if (progress.size() != 1) return;
        std::ofstream out(path_, std::ios::binary | std::ios::app);
        out << more_;
    }

  private:
    std::string path_, more_;
};

// By its name and opened by the caller.
TEST(COrvoEncryptSourceTest, ASourceThatGrowsIsDecryptedOnlyAsFarAsItWasLong) {
    InitMessageBases();
    TempFolder dir, config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    const std::string measured(2500, 'm');
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "opened" : "by name");
        TempFolder::Write(dir / "source", measured);
        GrowingSink sink(dir / "source", std::string(5000, 'g'));
        COrvoEncrypt crypt(&sink, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);
        if (opened) {
            platform::File source;
            ASSERT_TRUE(source.OpenRegular(dir.path(), "source"));
            crypt.DecryptFile(std::move(source), (dir / "out").c_str(), kPassword);
        } else {
            crypt.DecryptFile((dir / "source").c_str(), (dir / "out").c_str(), kPassword);
        }
        EXPECT_EQ(TempFolder::Read(dir / "out"), reference::Rc4(reference::PasswordKey(kPassword), measured));
        EXPECT_EQ(sink.progress.back().second, 101);
    }
    ::unsetenv("XDG_CONFIG_HOME");
}

// A track's audio in a file with no name is encrypted from it, and a decryption into such a file
// writes it and leaves it open for the upload that follows, also when the user's abort stops it.
TEST(COrvoEncryptSourceTest, FilesWithNoNameAreEncryptedFromAndDecryptedInto) {
    InitMessageBases();
    TempFolder dir, config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    const std::string audio(2500, 'a');
    const std::string encrypted = reference::Rc4(reference::PasswordKey(kPassword), audio);
    RecordingSink sink;
    COrvoEncrypt crypt(&sink, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0);

    platform::File plain;
    ASSERT_TRUE(plain.CreateNameless(dir.path()));
    TempFolder::Write(plain.OpenedPath(), audio);  // as a download writes it
    crypt.EncryptFile(std::move(plain), (dir / "track.enc").c_str(), kPassword);
    EXPECT_FALSE(plain.IsOpen());  // taken over and closed
    EXPECT_EQ(TempFolder::Read(dir / "track.enc"), encrypted);

    const struct {
        const char* name;
        int abortAfter;  // RecordingSink's
        std::string written;
    } rows[] = {{"whole", -1, audio}, {"aborted after the first chunk", 1, audio.substr(0, 1000)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sink.abortAfter = row.abortAfter;
        platform::File source, into;
        ASSERT_TRUE(source.OpenRegular(dir.path(), "track.enc"));
        ASSERT_TRUE(into.CreateNameless(dir.path()));
        bool aborted = false;
        try {
            crypt.DecryptFile(std::move(source), into, kPassword);
        } catch (const COrvoEncryptException& e) {
            aborted = e.IsUserAbort();
        }
        EXPECT_EQ(aborted, row.abortAfter >= 0);
        ASSERT_TRUE(into.IsOpen());  // still the caller's
        EXPECT_EQ(TempFolder::Read(into.OpenedPath()), row.written);
        uint64_t size = 0;
        ASSERT_TRUE(into.Size(&size));
        EXPECT_EQ(size, row.written.size());
    }
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
