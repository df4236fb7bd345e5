// Writes and flushes one file behind its writer, on a thread of its own: the writer hands over each
// piece (Append) and goes on; the thread writes the pieces in order, as many in one write as have
// come, then flushes the file, one flush covering every piece it wrote before it. A piece that was
// not written whole, and every piece a failed flush covered, come back as a failure with the note of
// the first; the pieces after one that failed are each still tried. At most `bound` bytes wait to
// be written: past it Append waits for the thread. The write and the flush are File::Write and
// File::Sync unless the owner hands in others (a test's failing or slow device).
// Threads: one writer thread calls the operations; the thread started by the first Begin, joined by
// the destructor, runs the write and the flush; one mutex guards what the two share.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "File.h"
#include "Status.h"

namespace platform {

class WriteBehind {
  public:
    // Writes bytes at the end of file; *put counts the bytes written, also on failure.
    using Write = std::function<Status(File& file, const std::string& bytes, std::size_t* put)>;
    // Flushes what was written to file to its device.
    using Flush = std::function<Status(const File& file)>;

    // The pieces that were not written whole or not flushed: the first failure's status, the note
    // of the first such piece, and how many pieces they were (0: none).
    struct Failure {
        Status status;
        std::string note;
        std::uint64_t pieces = 0;
        explicit operator bool() const { return pieces > 0; }
    };

    // The bytes that may wait to be written unless the owner gives another bound.
    static constexpr std::size_t kDefaultBound = 4u << 20;

    // write empty: File::Write; flush empty: File::Sync. Functions run on the thread.
    explicit WriteBehind(Write write = Write(), Flush flush = Flush(), std::size_t bound = kDefaultBound);
    // Ends as End does and stops the thread.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Writes to file from now on; the thread alone uses it until End returns. *file must stay open
    // and live until then. REQUIRES: no file begun, or End called since.
    void Begin(File* file);
    // Hands bytes over to be written and flushed; note comes back with their failure. Nothing when no
    // file is begun. Waits only while more than the bound would wait.
    void Append(std::string bytes, std::string note);
    // The failures since the last call (or End); given once. With wait, first waits until every
    // piece handed over is written and a flush that ended covers it.
    Failure TakeFailure(bool wait = false);
    // TakeFailure(true), then forgets the file.
    Failure End();

  private:
    // A piece handed over: its bytes and its note.
    struct Piece {
        std::string bytes;
        std::string note;
    };

    // The thread: writes and flushes what is handed over, until stopping_.
    void Run_();
    // Writes and flushes the pieces handed over so far. REQUIRES: lock held, a piece waiting.
    void WritePending_(std::unique_lock<std::mutex>& lock);
    // Writes pieces to file, in one write while that goes well; (*written)[n] is the failure of a
    // piece not written whole, *any whether one was. REQUIRES: written holds a status per piece.
    void WriteAll_(File& file, const std::vector<Piece>& pieces, std::vector<Status>* written, bool* any);
    // Counts a piece as failed with status. REQUIRES: lock held.
    void Fail_(const Status& status, const std::string& note);

    const Write write_;                 // how a piece is written
    const Flush flush_;                 // how the file is flushed
    const std::size_t bound_;           // the most bytes that wait before Append waits
    std::mutex mutex_;                  // guards everything below but thread_
    std::condition_variable wake_;      // the thread's: a piece handed over, or stopping_
    std::condition_variable progress_;  // the writer's: pieces taken, or written and flushed
    File* file_ = nullptr;              // the file begun; null: none
    std::vector<Piece> waiting_;        // handed over, not yet taken by the thread
    std::size_t waitingBytes_ = 0;      // the bytes of waiting_ and of the pieces being written
    std::uint64_t handed_ = 0;          // pieces handed over since Begin
    std::uint64_t done_ = 0;            // of them, the ones written (or failed) and flushed
    Failure failure_;                   // the failures not yet taken
    bool stopping_ = false;             // the thread is to end
    bool inline_ = false;               // no thread could be started: Append writes at once
    std::thread thread_;                // the writer's helper; started by the first Begin
};

}  // namespace platform
