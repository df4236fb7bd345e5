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
// flush. A failure comes back with its note, once.
TEST(FileSyncerTest, CollectGivesAFailedFlushWithItsNote) {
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
        File data, nowhere, closed;
        ASSERT_TRUE(data.Create(folder / "data.bin").ok());
        size_t put = 0;
        ASSERT_TRUE(data.Write("abc", 3, &put).ok());
        ASSERT_TRUE(nowhere.OpenWrite("/dev/null").ok());
        const struct {
            const File& file;
            const char* note;
            int error;
        } rows[] = {{data, "data", 0}, {nowhere, "nowhere", EINVAL}, {closed, "closed", EBADF}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.note);
            syncer.Start(row.file, row.note);
            const FileSyncer::Ended ended = syncer.Collect(true);
            EXPECT_EQ(syncer.InFlight(), 0u);
            EXPECT_EQ(ended.status.error(), row.error);
            EXPECT_EQ(ended.note, row.error == 0 ? "" : row.note);
            EXPECT_TRUE(syncer.Collect(true).status.ok());  // given once
        }
    }
}

// Of several flushes that failed, the earliest started comes back, and the others are forgotten
// with it; more flushes than may be in flight at once all run, Start waiting for room.
TEST(FileSyncerTest, TheEarliestFailureComesBack) {
    TempFolder folder;
    FileSyncer syncer;
    File data, nowhere;
    ASSERT_TRUE(data.Create(folder / "data.bin").ok());
    ASSERT_TRUE(nowhere.OpenWrite("/dev/null").ok());
    for (std::size_t n = 0; n < 3 * FileSyncer::kMaxInFlight; ++n) {
        syncer.Start(data, "data " + std::to_string(n));
        EXPECT_LE(syncer.InFlight(), FileSyncer::kMaxInFlight);
    }
    syncer.Start(nowhere, "first failure");
    syncer.Start(data, "data");
    syncer.Start(nowhere, "second failure");
    const FileSyncer::Ended ended = syncer.Collect(true);
    EXPECT_EQ(ended.status.error(), EINVAL);
    EXPECT_EQ(ended.note, "first failure");
    EXPECT_TRUE(syncer.Collect(true).status.ok());
}

// Without a ring (a kernel or sandbox that refuses io_uring) flushes run at once with fsync, whose
// failure Finish gives. Runs in a child process, as the filter that makes the flushes fail stays.
[[noreturn]] void FlushWhereFlushesFail(const std::string& path) {
    if (!FailEveryFlush(EIO)) std::_Exit(3);
    FileSyncer syncer;
    File file;
    size_t put = 0;
    if (syncer.Behind() || !file.Create(path).ok() || !file.Write("abc", 3, &put).ok()) std::_Exit(1);
    syncer.Start(file, "abc");
    const FileSyncer::Ended ended = syncer.Collect(true);
    std::_Exit(ended.status.error() == EIO && ended.note == "abc" ? 7 : 1);
}

TEST(FileSyncerTest, WithoutARingAFlushRunsAtOnceAndItsFailureIsGiven) {
    if (!FlushFiltersAvailable()) GTEST_SKIP() << "seccomp filters are not allowed here";
    TempFolder folder;
    EXPECT_EXIT(FlushWhereFlushesFail(folder / "data.bin"), ::testing::ExitedWithCode(7), "");
}

}  // namespace
