/*
 * The signal is a mutex-guarded flag that Wait clears under the lock, so each Set is taken by one
 * waiter.
 */
#include "AutoEvent.h"

#include <chrono>

namespace platform {

void AutoEvent::Set() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    // Notifying after the lock is released lets the woken waiter take the mutex at once.
    cv_.notify_one();
}

void AutoEvent::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
}

bool AutoEvent::Wait(unsigned ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return signalled_; })) return false;
    signalled_ = false;
    return true;
}

}  // namespace platform
