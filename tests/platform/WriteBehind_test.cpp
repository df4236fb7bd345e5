#include "WriteBehind.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FaultyDisk.h"
#include "File.h"
#include "SlowDisk.h"
#include "TempFolder.h"

namespace {

using platform::File;
using platform::Status;
using platform::WriteBehind;

// A flush that holds every flush at its start until Open, and tells how many have started.
class Gate {
  public:
    WriteBehind::Flush Flush(Status outcome = Status()) {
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

// A test with an open file "log.txt" in a folder of its own.
class WriteBehindTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(file_.Create(folder_ / "log.txt").ok()); }

    TempFolder folder_;
    File file_;
};

// A write that counts its calls and writes the real file.
WriteBehind::Write Counted(std::atomic<int>* calls, WriteBehind::Write write = WriteBehind::Write()) {
    return [calls, write](File& file, const std::string& bytes, size_t* put) {
        ++*calls;
        return write ? write(file, bytes, put) : file.Write(bytes.data(), bytes.size(), put);
    };
}

// The file's own write and flush give the device's answer: a file's data goes down, a device that
// keeps nothing (/dev/null) refuses to flush. A failure comes back with its note, once.
TEST_F(WriteBehindTest, TheFilesOwnWriteAndFlushGiveTheDevicesAnswer) {
    File data, nowhere;
    ASSERT_TRUE(data.Create(folder_ / "data.bin").ok());
    ASSERT_TRUE(nowhere.OpenWrite("/dev/null").ok());
    const struct {
        const char* name;
        File& file;
        int error;
    } rows[] = {{"a file", data, 0}, {"/dev/null", nowhere, EINVAL}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBehind behind;
        behind.Begin(&row.file);
        behind.Append("line\n", "line");
        const WriteBehind::Failure failure = behind.End();
        EXPECT_EQ(failure.status.error(), row.error);
        EXPECT_EQ(failure.pieces, row.error == 0 ? 0u : 1u);
        EXPECT_EQ(failure.note, row.error == 0 ? "" : "line");
        EXPECT_FALSE(behind.TakeFailure());  // given once
    }
    EXPECT_EQ(TempFolder::Read(folder_ / "data.bin"), "line\n");
}

// Pieces handed over while a flush runs go down in one write, covered by the next flush; its
// failure names the first of them and counts them all.
TEST_F(WriteBehindTest, PiecesDuringAFlushShareOneWriteAndTheNextFlush) {
    Gate gate;
    std::atomic<int> writes{0};
    WriteBehind behind(Counted(&writes), gate.Flush(Status::FromError(EIO)));
    behind.Begin(&file_);
    behind.Append("1\n", "first");
    ASSERT_TRUE(gate.WaitForStarted(1));
    behind.Append("2\n", "second");
    behind.Append("3\n", "third");
    EXPECT_FALSE(behind.TakeFailure());  // the first flush has not ended
    gate.Open();
    WriteBehind::Failure failure = behind.TakeFailure(true);
    EXPECT_EQ(gate.Started(), 2);
    EXPECT_EQ(writes.load(), 2);
    EXPECT_EQ(failure.status.error(), EIO);
    EXPECT_EQ(failure.note, "first");
    EXPECT_EQ(failure.pieces, 3u);
    behind.Append("4\n", "fourth");
    failure = behind.End();
    EXPECT_EQ(failure.note, "fourth");
    EXPECT_EQ(failure.pieces, 1u);
    EXPECT_EQ(TempFolder::Read(folder_ / "log.txt"), "1\n2\n3\n4\n");
}

// A full disk cuts a write of several pieces: the pieces before the cut are written, the cut one
// and each after it that does not fit fail, each tried on its own, and the first of them is named;
// a piece that fits again is written.
TEST_F(WriteBehindTest, AWriteCutByAFullDiskFailsThePiecesFromTheCutOn) {
    Gate gate;
    FaultyDisk disk;
    disk.Room(std::string("0\naa\nb").size());
    std::atomic<int> writes{0};
    WriteBehind behind(Counted(&writes, disk.Writer()), gate.Flush());
    behind.Begin(&file_);
    behind.Append("0\n", "zero");
    ASSERT_TRUE(gate.WaitForStarted(1));
    for (const char* piece : {"aa\n", "bb\n", "cc\n"}) behind.Append(piece, piece);
    gate.Open();
    const WriteBehind::Failure failure = behind.TakeFailure(true);
    EXPECT_EQ(failure.status.error(), ENOSPC);
    EXPECT_EQ(failure.note, "bb\n");
    EXPECT_EQ(failure.pieces, 2u);
    EXPECT_EQ(writes.load(), 3);  // "0", then "aa" to "cc" in one, then "cc" alone
    disk.Room(100);
    behind.Append("dd\n", "dd");
    EXPECT_FALSE(behind.End());
    EXPECT_EQ(TempFolder::Read(folder_ / "log.txt"), "0\naa\nbdd\n");
}

// End returns only once the last flush has ended; a file may be begun again after it, and pieces
// handed over with no file begun are neither written nor flushed.
TEST_F(WriteBehindTest, EndWaitsForTheLastFlush) {
    std::atomic<int> ended{0};
    WriteBehind behind(WriteBehind::Write(), [&](const File&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++ended;
        return Status();
    });
    behind.Append("no file yet\n", "");
    behind.Begin(&file_);
    behind.Append("line\n", "line");
    EXPECT_FALSE(behind.End());
    EXPECT_EQ(ended.load(), 1);
    behind.Append("no file any more\n", "");
    behind.Begin(&file_);
    EXPECT_FALSE(behind.End());  // nothing written: nothing to flush
    EXPECT_EQ(ended.load(), 1);
    EXPECT_EQ(TempFolder::Read(folder_ / "log.txt"), "line\n");
}

// A disk that holds the file while it flushes never holds the writer: every piece is handed over
// while the first flush holds the disk, and reaches the file once it lets go.
TEST_F(WriteBehindTest, ASlowDiskNeverHoldsTheWriter) {
    SlowDisk disk;
    WriteBehind behind(disk.Writer(), disk.Flusher());
    behind.Begin(&file_);
    behind.Append("first\n", "first");
    ASSERT_TRUE(disk.WaitUntilHeld());
    std::string expected = "first\n";
    for (int n = 0; n < 1000; ++n) {
        const std::string piece = "line " + std::to_string(n) + "\n";
        behind.Append(piece, piece);  // a write on this thread would find the disk held
        expected += piece;
    }
    EXPECT_EQ(disk.HeldWrites(), 0);
    EXPECT_EQ(disk.Writes(), 1);
    disk.Release();
    EXPECT_FALSE(behind.End());
    EXPECT_EQ(TempFolder::Read(folder_ / "log.txt"), expected);
}

// Past the bound the writer waits: a piece that would make more than the bound wait is handed over
// only once the slow disk has let go. (The release comes a while after the writer began to wait, so
// a writer that did not wait is seen to return first.)
TEST_F(WriteBehindTest, PastTheBoundTheWriterWaitsForTheDisk) {
    SlowDisk disk;
    WriteBehind behind(disk.Writer(), disk.Flusher(), 100);
    behind.Begin(&file_);
    behind.Append(std::string(60, 'a'), "a");  // written, then its flush holds the disk
    ASSERT_TRUE(disk.WaitUntilHeld());
    behind.Append(std::string(60, 'b'), "b");  // 60 wait: within the bound
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released = true;
        disk.Release();
    });
    behind.Append(std::string(60, 'c'), "c");  // 120 would wait
    const bool afterRelease = released.load();
    releaser.join();
    EXPECT_TRUE(afterRelease);
    EXPECT_FALSE(behind.End());
    EXPECT_EQ(TempFolder::Read(folder_ / "log.txt"),
              std::string(60, 'a') + std::string(60, 'b') + std::string(60, 'c'));
}

// A writer that hands over while flushes run: every piece is covered by a flush that began after it
// was written (the last flush began with the file whole), and when the flushes fail, their
// failures count every piece once. TSan watches the two threads.
TEST(WriteBehindConcurrencyTest, EveryPieceIsCoveredByAFlushBegunAfterIt) {
    const std::string line(40, 'x');
    constexpr int kLines = 2000;
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing flushes" : "working flushes");
        TempFolder folder;
        File file;
        ASSERT_TRUE(file.Create(folder / "log.txt").ok());
        std::mutex mutex;
        std::vector<uint64_t> sizesAtStart;  // the file's size as each flush began
        WriteBehind behind(WriteBehind::Write(), [&](const File& flushed) {
            uint64_t size = 0;
            EXPECT_TRUE(flushed.Size(&size).ok());
            std::lock_guard<std::mutex> lock(mutex);
            sizesAtStart.push_back(size);
            return failing ? Status::FromError(EIO) : Status();
        });
        behind.Begin(&file);
        uint64_t reported = 0;
        std::string firstNote;
        for (int n = 0; n < kLines; ++n) {
            behind.Append(line, "line " + std::to_string(n));
            const WriteBehind::Failure failure = behind.TakeFailure();
            if (failure && firstNote.empty()) firstNote = failure.note;
            reported += failure.pieces;
        }
        const WriteBehind::Failure last = behind.End();
        if (last && firstNote.empty()) firstNote = last.note;
        reported += last.pieces;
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
