// Flushes what was written to a file to its device while the caller goes on. Start hands the
// file's fsync to the kernel through an io_uring ring and returns at once; Finish waits for that
// flush and gives its outcome. Where the kernel gives no ring (an old kernel, a sandbox that
// forbids io_uring), Start flushes there and then and Finish gives that outcome: callers see the
// same outcomes either way, only later. At most one flush is in flight; the destructor waits for it.
// No thread of the process runs a flush (the kernel's own workers do).
// External synchronization required: one thread uses a FileSyncer at a time.
#pragma once

#include <memory>

#include "File.h"
#include "Status.h"

namespace platform {

class FileSyncer {
  public:
    // kBehind: flushes run behind the caller where the kernel allows it, else at once.
    // kAtOnce: every flush runs inside Start.
    enum class Mode { kBehind, kAtOnce };

    explicit FileSyncer(Mode mode = Mode::kBehind);
    ~FileSyncer();
    FileSyncer(const FileSyncer&) = delete;
    FileSyncer& operator=(const FileSyncer&) = delete;

    // Starts flushing what was written to file so far. Its outcome is Finish's.
    // REQUIRES: !InFlight(). file must stay open until Finish has returned.
    void Start(const File& file);
    // Waits for the flush Start began and gives its outcome; success when none is in flight.
    Status Finish();

    bool InFlight() const { return inFlight_; }
    // Whether flushes run behind the caller (the kernel gave a ring).
    bool Behind() const { return ring_ != nullptr; }

  private:
    struct Ring;
    std::unique_ptr<Ring> ring_;  // null: every flush runs at once
    bool inFlight_ = false;       // a flush was started and Finish has not yet given its outcome
    bool queued_ = false;         // the flush in flight is the ring's (else its outcome is done_)
    Status done_;                 // the outcome of a flush that ran at once
};

}  // namespace platform
