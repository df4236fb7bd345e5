// Flushes what is written to one file to its device behind the writer, on a thread of its own: the
// writer notes each write (Wrote) and goes on; the thread flushes whenever something was written
// since its last flush began, one flush at a time, each covering every write noted before it began.
// End waits until every noted write is covered by a flush that ended. The flush is File::Sync unless
// the owner hands in another (a test's failing one).
// Threads: one writer thread calls the operations; the flusher thread, started by the first Begin and
// joined by the destructor, runs the flush only; one mutex guards the counts and notes they share.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "File.h"
#include "Status.h"

namespace platform {

class FileSyncer {
  public:
    // Flushes what was written to file to its device. Called on the flusher thread while the writer
    // may write to the same file.
    using Flush = std::function<Status(const File& file)>;

    // Flushes that failed: the first one's status, the note of the first write it covered, and how
    // many writes the failed flushes covered together (0: none failed).
    struct Failure {
        Status status;
        std::string note;
        std::uint64_t writes = 0;
        explicit operator bool() const { return writes > 0; }
    };

    // flush empty: File::Sync.
    explicit FileSyncer(Flush flush = Flush());
    // Ends as End does and stops the thread.
    ~FileSyncer();
    FileSyncer(const FileSyncer&) = delete;
    FileSyncer& operator=(const FileSyncer&) = delete;

    // Flushes file from now on. file must stay open until End returns. REQUIRES: no file begun, or
    // End called since.
    void Begin(const File& file);
    // Notes a write to the file begun; note comes back with a failure of the flush that covers it.
    void Wrote(const std::string& note);
    // The flushes that failed since the last call (or End); given once. With wait, first waits until
    // a flush that ended covers every write noted.
    Failure TakeFailure(bool wait = false);
    // TakeFailure(true), then forgets the file. Nothing to wait for when no file was begun.
    Failure End();

  private:
    // The flusher thread: flushes while writes are noted, until stopping_.
    void Run_();
    // Flushes the writes noted since the last flush began. REQUIRES: lock held, a write pending.
    void FlushPending_(std::unique_lock<std::mutex>& lock);

    const Flush flush_;                // how the file is flushed
    std::mutex mutex_;                 // guards everything below but thread_
    std::condition_variable wake_;     // the thread's: a write noted, or stopping_
    std::condition_variable covered_;  // the writer's: a flush ended
    const File* file_ = nullptr;       // the file begun; null: none
    std::uint64_t noted_ = 0;          // writes noted since Begin
    std::uint64_t begun_ = 0;          // writes that a flush already begun covers
    std::uint64_t flushed_ = 0;        // writes that a flush that ended covers
    std::string firstNote_;            // the note of write begun_ + 1, the next flush's first
    Failure failure_;                  // the failed flushes not yet taken
    bool stopping_ = false;            // the thread is to end
    bool inline_ = false;              // no thread could be started: Wrote flushes at once
    std::thread thread_;               // the flusher; started by the first Begin
};

}  // namespace platform
