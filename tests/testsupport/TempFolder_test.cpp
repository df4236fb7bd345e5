// The shared temporary folder of the tests: a folder it cannot make ends the test, which never goes
// on with a path that is not its own; at the end it removes its own folder and nothing beside it.
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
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

TEST(TempFolder, AFolderItCannotMakeEndsTheTestAndNothingIsRemoved) {
    TempFolder outer;
    const std::string keep = outer / "keep";
    TempFolder::Write(keep, "x");
    // A file where the parent folder should be: mkdtemp cannot make anything below it.
    TestTmpDir tmp(keep + "/");
    bool wentOn = false;
    std::string what;
    try {
        TempFolder broken;
        wentOn = true;  // a test here would write to broken / "x"
    } catch (const std::runtime_error& e) {
        what = e.what();
    }
    EXPECT_FALSE(wentOn);
    EXPECT_EQ(what.rfind("cannot make a temporary folder from " + keep + "/lodkit-", 0), 0u) << what;
    EXPECT_EQ(TempFolder::Read(keep), "x");
}

}  // namespace
