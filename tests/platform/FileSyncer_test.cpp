#include "FileSyncer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FaultyDisk.h"
#include "File.h"
#include "TempFolder.h"

namespace {

using platform::File;
using platform::FileSyncer;
using platform::Status;

// A flush that holds every flush at its start until Open, and tells how many have started.
class Gate {
  public:
    FileSyncer::Flush Flush(Status outcome = Status()) {
        return [this, outcome](const File&) {
            std::unique_lock<std::mutex> lock(mutex_);
            ++started_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
            return outcome;
        };
    }
    // Waits (bounded far above any machine's need) until count flushes have started.
    bool WaitForStarted(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return started_ >= count; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int Started() {
        std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    bool open_ = false;
};

// The file's own flush gives the device's answer: a file's data goes down, a device that keeps
// nothing (/dev/null) refuses to flush. A failure comes back with its note, once.
TEST(FileSyncerTest, TheFilesOwnFlushGivesTheDevicesAnswer) {
    TempFolder folder;
    File data, nowhere;
    ASSERT_TRUE(data.Create(folder / "data.bin").ok());
    ASSERT_TRUE(nowhere.OpenWrite("/dev/null").ok());
    const struct {
        const char* name;
        const File& file;
        int error;
    } rows[] = {{"a file", data, 0}, {"/dev/null", nowhere, EINVAL}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FileSyncer syncer;
        syncer.Begin(row.file);
        syncer.Wrote("line");
        const FileSyncer::Failure failure = syncer.End();
        EXPECT_EQ(failure.status.error(), row.error);
        EXPECT_EQ(failure.writes, row.error == 0 ? 0u : 1u);
        EXPECT_EQ(failure.note, row.error == 0 ? "" : "line");
        EXPECT_FALSE(syncer.TakeFailure());  // given once
    }
}

// Writes noted while a flush runs are covered by the next flush, one flush for them all; its
// failure names the first of them and counts them all.
TEST(FileSyncerTest, WritesDuringAFlushShareTheNextAndItsFailureNamesTheFirst) {
    TempFolder folder;
    File file;
    ASSERT_TRUE(file.Create(folder / "log.txt").ok());
    Gate gate;
    FileSyncer syncer(gate.Flush(Status::FromError(EIO)));
    syncer.Begin(file);
    syncer.Wrote("first");
    ASSERT_TRUE(gate.WaitForStarted(1));
    syncer.Wrote("second");
    syncer.Wrote("third");
    EXPECT_FALSE(syncer.TakeFailure());  // the first flush has not ended
    gate.Open();
    FileSyncer::Failure failure = syncer.TakeFailure(true);
    EXPECT_EQ(gate.Started(), 2);
    EXPECT_EQ(failure.status.error(), EIO);
    EXPECT_EQ(failure.note, "first");
    EXPECT_EQ(failure.writes, 3u);
    syncer.Wrote("fourth");
    failure = syncer.End();
    EXPECT_EQ(failure.note, "fourth");
    EXPECT_EQ(failure.writes, 1u);
    EXPECT_EQ(gate.Started(), 3);
}

// End returns only once the last flush has ended; a file may be begun again after it, and writes
// noted with no file begun are not flushed.
TEST(FileSyncerTest, EndWaitsForTheLastFlush) {
    TempFolder folder;
    File file;
    ASSERT_TRUE(file.Create(folder / "log.txt").ok());
    std::atomic<int> ended{0};
    FileSyncer syncer([&](const File&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++ended;
        return Status();
    });
    syncer.Wrote("no file yet");
    syncer.Begin(file);
    syncer.Wrote("line");
    EXPECT_FALSE(syncer.End());
    EXPECT_EQ(ended.load(), 1);
    syncer.Wrote("no file any more");
    syncer.Begin(file);
    EXPECT_FALSE(syncer.End());  // nothing written: nothing to flush
    EXPECT_EQ(ended.load(), 1);
}

// A writer that writes while flushes run: every write is covered by a flush that began after it
// was written (the last flush began with the file whole), and when the flushes fail, their
// failures count every write once. TSan watches the two threads.
TEST(FileSyncerConcurrencyTest, EveryWriteIsCoveredByAFlushBegunAfterIt) {
    const std::string line(40, 'x');
    constexpr int kLines = 2000;
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing flushes" : "working flushes");
        TempFolder folder;
        File file;
        ASSERT_TRUE(file.Create(folder / "log.txt").ok());
        std::mutex mutex;
        std::vector<uint64_t> sizesAtStart;  // the file's size as each flush began
        FileSyncer syncer([&](const File& flushed) {
            uint64_t size = 0;
            EXPECT_TRUE(flushed.Size(&size).ok());
            std::lock_guard<std::mutex> lock(mutex);
            sizesAtStart.push_back(size);
            return failing ? Status::FromError(EIO) : Status();
        });
        syncer.Begin(file);
        uint64_t reported = 0;
        std::string firstNote;
        for (int n = 0; n < kLines; ++n) {
            size_t put = 0;
            ASSERT_TRUE(file.Write(line.data(), line.size(), &put).ok());
            syncer.Wrote("line " + std::to_string(n));
            const FileSyncer::Failure failure = syncer.TakeFailure();
            if (failure && firstNote.empty()) firstNote = failure.note;
            reported += failure.writes;
        }
        const FileSyncer::Failure last = syncer.End();
        if (last && firstNote.empty()) firstNote = last.note;
        reported += last.writes;
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_FALSE(sizesAtStart.empty());
        EXPECT_EQ(sizesAtStart.back(), kLines * line.size());
        EXPECT_LE(sizesAtStart.size(), static_cast<size_t>(kLines));
        for (size_t n = 1; n < sizesAtStart.size(); ++n) EXPECT_GE(sizesAtStart[n], sizesAtStart[n - 1]);
        EXPECT_EQ(reported, failing ? kLines : 0u);
        EXPECT_EQ(firstNote, failing ? "line 0" : "");
    }
}

// The disk of the tests' seams: a write that does not fit puts what fits and fails as a full disk
// does; flushes fail from the one asked for on.
TEST(FaultyDiskTest, AFullDiskPutsWhatFitsAndFailingFlushesFail) {
    TempFolder folder;
    File file;
    ASSERT_TRUE(file.Create(folder / "log.txt").ok());
    FaultyDisk disk;
    disk.Room(5).FailFlushes(EIO, 2);
    size_t put = 0;
    EXPECT_TRUE(disk.Writer()(file, "abc", &put).ok());
    const Status full = disk.Writer()(file, "defg", &put);
    EXPECT_EQ(full.error(), ENOSPC);
    EXPECT_EQ(put, 2u);
    EXPECT_EQ(TempFolder::Read(folder / "log.txt"), "abcde");
    EXPECT_TRUE(disk.Flusher()(file).ok());
    EXPECT_EQ(disk.Flusher()(file).error(), EIO);
    EXPECT_EQ(disk.Flushes(), 2);
}

}  // namespace
