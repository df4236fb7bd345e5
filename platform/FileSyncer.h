// Flushes what was written to files to their devices while the caller goes on. Start hands a
// file's fsync to the kernel through an io_uring ring and returns at once, with up to kMaxInFlight
// flushes in flight (the kernel's own workers run them; no thread of the process does); Collect
// gives the outcome of those that have ended. Where the kernel gives no ring (an old kernel, a
// sandbox that forbids io_uring), Start flushes there and then, and Collect gives that outcome:
// callers see the same outcomes either way, only later. The destructor waits for every flush.
// External synchronization required: one thread uses a FileSyncer at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "File.h"
#include "Status.h"

namespace platform {

class FileSyncer {
  public:
    // kBehind: flushes run behind the caller where the kernel allows it, else at once.
    // kAtOnce: every flush runs inside Start.
    enum class Mode { kBehind, kAtOnce };
    // The most flushes in flight; Start waits for one to end before it starts another.
    static constexpr std::size_t kMaxInFlight = 8;

    // A flush that has ended: its outcome and the note it was started with.
    struct Ended {
        Status status;
        std::string note;
    };

    explicit FileSyncer(Mode mode = Mode::kBehind);
    ~FileSyncer();
    FileSyncer(const FileSyncer&) = delete;
    FileSyncer& operator=(const FileSyncer&) = delete;

    // Starts flushing what was written to file so far; note comes back with a failure of it.
    // file must stay open until Collect has given this flush's outcome (Collect(true) does).
    void Start(const File& file, std::string note);
    // The first failed (the earliest started) of the flushes that have ended since the last call,
    // or success with an empty note when none failed; every ended flush is forgotten. With wait,
    // waits for every flush in flight first.
    Ended Collect(bool wait);

    std::size_t InFlight() const { return notes_.size(); }
    // Whether flushes run behind the caller (the kernel gave a ring).
    bool Behind() const { return ring_ != nullptr; }

  private:
    struct Ring;
    // Takes the ring's ended flushes; with wait, waits for one first when none has ended.
    void Reap_(bool wait);
    // Records the outcome of flush number n and forgets its note.
    void End_(std::uint64_t n, const Status& status);

    std::unique_ptr<Ring> ring_;                  // null: every flush runs at once
    std::uint64_t next_ = 0;                      // the number of the next flush started
    std::map<std::uint64_t, std::string> notes_;  // the notes of the flushes in flight, by number
    std::map<std::uint64_t, Ended> failed_;       // the flushes that failed and were not yet collected
};

}  // namespace platform
