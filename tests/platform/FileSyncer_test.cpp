#include "FileSyncer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

#include "FailingFlush.h"
#include "File.h"
#include "TempFolder.h"

namespace {

using platform::File;
using platform::FileSyncer;
using platform::Status;

// A flush gives the device's answer, through the kernel's ring or at once: a file's data goes
// down, a device that keeps nothing (/dev/null) refuses to flush, and a closed file has nothing to
// flush. The ring's own outcomes are told apart from a flush at once only where the kernel has one.
TEST(FileSyncerTest, FinishGivesTheFlushOutcome) {
    TempFolder folder;
    const struct {
        const char* name;
        FileSyncer::Mode mode;
    } modes[] = {{"behind", FileSyncer::Mode::kBehind}, {"at once", FileSyncer::Mode::kAtOnce}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        FileSyncer syncer(m.mode);
        if (m.mode == FileSyncer::Mode::kAtOnce) {
            EXPECT_FALSE(syncer.Behind());
        } else if (!syncer.Behind()) {
            std::cout << "note: this kernel gives no io_uring ring; flushes run at once\n";
        }

        File data;
        ASSERT_TRUE(data.Create(folder / "data.bin").ok());
        size_t put = 0;
        ASSERT_TRUE(data.Write("abc", 3, &put).ok());
        syncer.Start(data);
        EXPECT_TRUE(syncer.InFlight());
        EXPECT_TRUE(syncer.Finish().ok());
        EXPECT_FALSE(syncer.InFlight());

        File nowhere;
        ASSERT_TRUE(nowhere.OpenWrite("/dev/null").ok());
        syncer.Start(nowhere);
        EXPECT_EQ(syncer.Finish().error(), EINVAL);

        File closed;
        syncer.Start(closed);
        EXPECT_EQ(syncer.Finish().error(), EBADF);
    }
}

// Finish with no flush in flight has nothing to wait for and succeeds; each flush's outcome is
// given once.
TEST(FileSyncerTest, EachOutcomeIsGivenOnce) {
    FileSyncer syncer;
    EXPECT_TRUE(syncer.Finish().ok());
    File nowhere;
    ASSERT_TRUE(nowhere.OpenWrite("/dev/null").ok());
    syncer.Start(nowhere);
    EXPECT_FALSE(syncer.Finish().ok());
    EXPECT_TRUE(syncer.Finish().ok());
}

// Without a ring (a kernel or sandbox that refuses io_uring) flushes run at once with fsync, whose
// failure Finish gives. Runs in a child process, as the filter that makes the flushes fail stays.
[[noreturn]] void FlushWhereFlushesFail(const std::string& path) {
    if (!FailEveryFlush(EIO)) std::_Exit(3);
    FileSyncer syncer;
    File file;
    size_t put = 0;
    if (syncer.Behind() || !file.Create(path).ok() || !file.Write("abc", 3, &put).ok()) std::_Exit(1);
    syncer.Start(file);
    std::_Exit(syncer.Finish().error() == EIO ? 7 : 1);
}

TEST(FileSyncerTest, WithoutARingAFlushRunsAtOnceAndItsFailureIsGiven) {
    TempFolder folder;
    EXPECT_EXIT(FlushWhereFlushesFail(folder / "data.bin"), ::testing::ExitedWithCode(7), "");
}

}  // namespace
