/*
 * Tests dumpLibrary and loadLibrary. They write a library to a folder as a library.txt manifest
 * plus one tracks/<id>.bin media file per track, then read it back. The fixture gives each test an
 * empty temporary folder and helpers to read and overwrite its files. This lets tests damage a
 * dump before loading it.
 */
#include "LibraryStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "LibraryCompare.h"
#include "LibraryGenerator.h"
#include "TempFolder.h"

namespace {

using namespace orvosim;

class LibraryStoreTest : public testing::Test {
  protected:
    // An empty path means the temporary folder could not be made.
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }

    std::string read(const std::string& name) {
        // A missing file reads as an empty string.
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary | std::ios::trunc) << text;
    }

    TempFolder folder_;
    // dir_ is declared after folder_, so folder_ already exists when its path is taken.
    const std::string dir_ = folder_.path();
};

TEST_F(LibraryStoreTest, RoundTripKeepsEverything) {
    SimLibrary lib = generateLibrary({12, 5, 777});
    // The space, "%" and "=" in the serial number exercise the manifest's escaping.
    lib.serialNumber = "SER 1%=";
    lib.revision = 1;
    std::string error;
    ASSERT_TRUE(dumpLibrary(lib, dir_, &error)) << error;
    SimLibrary back;
    ASSERT_TRUE(loadLibrary(dir_, &back, &error)) << error;
    EXPECT_TRUE(compareLibraries(lib, back, CompareOptions{true, true, false}).empty());
    EXPECT_EQ(back.serialNumber, lib.serialNumber);
    EXPECT_EQ(back.revision, 1);
    EXPECT_EQ(back.freshAlbumId(), lib.freshAlbumId());
    // Track files hold the media bytes exactly.
    const SimTrack& t = lib.albums[0].tracks[0];
    char name[32];
    // Track files are named by the id in eight lower-case hex digits.
    std::snprintf(name, sizeof name, "tracks/%08x.bin", t.id);
    EXPECT_EQ(read(name), t.media);
}

TEST_F(LibraryStoreTest, RefusesDamagedSets) {
    SimLibrary lib = generateLibrary({2, 2, 50});
    std::string error;
    ASSERT_TRUE(dumpLibrary(lib, dir_, &error)) << error;
    const std::string manifest = read("library.txt");
    char file[32];
    std::snprintf(file, sizeof file, "tracks/%08x.bin", lib.albums[0].tracks[0].id);
    const std::string media = read(file);
    struct Row {
        const char* name;
        std::string manifest;
        std::string media;
    };
    const Row rows[] = {
        {"not a manifest", "hello\n" + manifest, media},
        {"unknown record", manifest + "playlist id=1\n", media},
        {"repeated id", manifest + manifest.substr(manifest.find("\nalbum") + 1), media},
        {"bad escape", manifest + "artist id=99 name=%G1\n", media},
        {"short track file", manifest, media.substr(1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write("library.txt", row.manifest);
        // Both files are rewritten on every row, so each row starts from the dump with only its
        // own damage.
        write(file, row.media);
        SimLibrary out;
        out.serialNumber = "untouched";
        error.clear();
        EXPECT_FALSE(loadLibrary(dir_, &out, &error));
        EXPECT_FALSE(error.empty());
        // A failed load must leave the output library untouched.
        EXPECT_EQ(out.serialNumber, "untouched");
    }
}

TEST_F(LibraryStoreTest, MissingFolderFails) {
    SimLibrary out;
    std::string error;
    EXPECT_FALSE(loadLibrary(dir_ + "/none", &out, &error));
    // The error names the manifest it could not read.
    EXPECT_NE(error.find("library.txt"), std::string::npos);
}

}  // namespace
