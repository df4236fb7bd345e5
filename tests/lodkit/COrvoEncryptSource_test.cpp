// What decryption reads of a source that grows while it is read: never more than the source held
// when the call measured it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "RecordingSink.h"
#include "ReferenceCipher.h"
#include "TempFolder.h"
#include "backupset/COrvoEncrypt.h"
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

}  // namespace
