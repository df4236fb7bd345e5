// An auto-reset event, the stand-in for a Win32 auto-reset event: Set leaves it signalled until one
// Wait takes the signal (which resets it), so a Set before the Wait is not lost and each Set releases
// one Wait. Time-outs run on the monotonic clock.
// Thread-safe (provides internal synchronization).
#pragma once

#include <condition_variable>
#include <mutex>

namespace platform {

class AutoEvent {
  public:
    AutoEvent() = default;
    AutoEvent(const AutoEvent&) = delete;
    AutoEvent& operator=(const AutoEvent&) = delete;

    // Signals the event.
    void Set();
    // Clears a signal no Wait has taken yet.
    void Reset();
    // Waits up to ms milliseconds (0: only looks) for the signal; true, with the event reset, when it
    // came.
    bool Wait(unsigned ms);

  private:
    std::mutex mutex_;            // guards signalled_
    std::condition_variable cv_;  // notified by Set
    bool signalled_ = false;      // set and not yet taken
};

}  // namespace platform
