// The shared temporary folder of the tests: a folder it cannot make fails the test and is never
// replaced by another; at the end it removes its own folder and nothing beside it.
#include "TempFolder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Points the test temp folder elsewhere for the life of the object.
class TestTmpDir {
  public:
    explicit TestTmpDir(const std::string& folder) {
        const char* old = std::getenv("TEST_TMPDIR");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TEST_TMPDIR", folder.c_str(), 1);
    }
    ~TestTmpDir() {
        if (had_) {
            setenv("TEST_TMPDIR", old_.c_str(), 1);
        } else {
            unsetenv("TEST_TMPDIR");
        }
    }

  private:
    bool had_ = false;
    std::string old_;
};

TEST(TempFolder, MakesAFolderAndRemovesOnlyThatFolder) {
    TempFolder outer;
    ASSERT_FALSE(outer.path().empty());
    const std::string sibling = outer / "sibling";
    ASSERT_TRUE(std::filesystem::create_directory(sibling));
    std::string made;
    {
        TestTmpDir tmp(outer.path() + "/");
        TempFolder inner;
        made = inner.path();
        ASSERT_EQ(made.rfind(outer.path() + "/lodkit-", 0), 0u) << made;
        TempFolder::Write(inner / "file", "bytes");
        EXPECT_EQ(TempFolder::Read(inner / "file"), "bytes");
    }
    EXPECT_FALSE(TempFolder::Exists(made));
    EXPECT_TRUE(TempFolder::Exists(sibling));
    EXPECT_TRUE(TempFolder::Exists(outer.path()));
}

TEST(TempFolder, AFolderItCannotMakeFailsTheTestAndNothingIsRemoved) {
    TempFolder outer;
    const std::string keep = outer / "keep";
    TempFolder::Write(keep, "x");
    // A file where the parent folder should be: mkdtemp cannot make anything below it.
    TestTmpDir tmp(keep + "/");
    EXPECT_NONFATAL_FAILURE(
        {
            TempFolder broken;
            EXPECT_TRUE(broken.path().empty());
        },
        "cannot make a temporary folder");
    EXPECT_EQ(TempFolder::Read(keep), "x");
}

}  // namespace
