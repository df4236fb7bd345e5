// Fixtures for the Backup and Restore tests: drive letters E (the backup set), F (a second backup
// drive) and R (the restore drive) mapped to temporary folders; drives of a chosen size whose free
// space shrinks as files are written to them (through the free-space seam); small libraries of
// known sizes (an unmapped drive letter fails as it does on the real file system); and readers of a backup
// set that decrypt with the reference cipher, apart from the code under test. Used from the test thread.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BackupSetTools.h"
#include "EngineFixture.h"
#include "ShellPath.h"

class BackupTest : public EngineTest {
  protected:
    BackupTest() {
        for (char letter : kLetters) ::setenv(Variable(letter).c_str(), Host(letter).c_str(), 1);
        platform::SetFreeSpaceFunction(
            [this](const std::string& path, uint64_t* bytes) { return FakeFreeSpace_(path, bytes); });
    }
    ~BackupTest() override {
        for (char letter : kLetters) ::unsetenv(Variable(letter).c_str());
    }

    // The host folder drive letter maps to.
    std::string Host(char letter) const { return drives_[Index(letter)].path(); }
    // The host path of a path of either form.
    static std::string HostPath(const std::string& path) {
        std::string host;
        EXPECT_TRUE(platform::ToHostPath(path, &host)) << path;
        return host;
    }
    // Drive letter holds size bytes in all: its free space is size less the bytes of the files in
    // its folder. Drives without a size have 1 TiB free.
    void SetDriveSize(char letter, uint64_t size) { sizes_[letter] = size; }
    // While set and true for a path, the free space of that path cannot be read.
    std::function<bool(const std::string& path)> failFreeSpace;

    // The bytes of the file at path (either form), decrypted with password by the reference.
    static std::string Decrypted(const std::string& path, const std::string& password) {
        return DecryptedFile(HostPath(path), password);
    }
    // Writes bytes encrypted with password by the reference to path (either form).
    static void WriteEncrypted(const std::string& path, const std::string& bytes,
                               const std::string& password) {
        TempFolder::Write(HostPath(path), Encrypted(bytes, password));
    }
    // The albums of the encrypted catalogue at path (either form).
    CAlbumList ReadCatalogue(const std::string& path, const std::string& password) {
        return ReadEncryptedCatalogue(HostPath(path), password, scratch_ / "catalogue.xml");
    }

    TempFolder scratch_;  // the tests' own files

  private:
    static constexpr char kLetters[] = {'E', 'F', 'R'};
    static size_t Index(char letter) { return letter == 'E' ? 0 : letter == 'F' ? 1 : 2; }
    static std::string Variable(char letter) { return std::string("LODKIT_DRIVE_") + letter; }
    static uint64_t UsedBytes(const std::string& folder) {
        uint64_t used = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) used += entry.file_size();
        }
        return used;
    }
    platform::Status FakeFreeSpace_(const std::string& path, uint64_t* bytes) {
        if (failFreeSpace && failFreeSpace(path)) return platform::Status(EIO, "The drive is gone.");
        std::string host;
        platform::Status mapped = platform::ToHostPath(path.empty() ? "." : path, &host);
        if (!mapped) return mapped;  // as the real query: an unmapped drive letter
        *bytes = uint64_t{1} << 40;
        if (!platform::HasDriveLetter(path)) return platform::Status();
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        auto it = sizes_.find(letter);
        if (it == sizes_.end()) return platform::Status();
        const uint64_t used = UsedBytes(Host(letter));
        *bytes = used < it->second ? it->second - used : 0;
        return platform::Status();
    }

    TempFolder drives_[3];            // E, F and R
    std::map<char, uint64_t> sizes_;  // drives of a chosen size
};
