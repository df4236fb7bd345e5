// A disk for the seams of a file's writer and flusher (a log's CLogDevice, a WriteBehind) that is as
// slow as it can be: its first flush holds the disk until Release, and a write waits while the disk
// is held, as a USB stick or a file system in user space holds the file while it flushes; such a
// write is counted, and one held far beyond any machine's delays lets the disk go, so that a writer
// that waits on the disk fails its test instead of hanging it. After Release it writes and flushes
// the real file at once. The functions share the disk's state and may
// outlive the object. Thread-safe: the writer, the flusher and the test may each be another thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "File.h"
#include "Status.h"

class SlowDisk {
  public:
    using Write = std::function<platform::Status(platform::File&, const std::string&, std::size_t*)>;
    using Flush = std::function<platform::Status(const platform::File&)>;

    // Lets the held flush and every later call go.
    ~SlowDisk() { Release(); }

    Write Writer() const {
        return [state = state_](platform::File& file, const std::string& bytes, std::size_t* put) {
            {
                std::unique_lock<std::mutex> lock(state->mutex);
                if (state->held) {
                    ++state->heldWrites;
                    if (!state->changed.wait_for(lock, kLongest, [&] { return !state->held; })) {
                        state->released = true;
                        state->changed.notify_all();
                        state->changed.wait(lock, [&] { return !state->held; });
                    }
                }
                ++state->writes;
            }
            return file.Write(bytes.data(), bytes.size(), put);
        };
    }
    Flush Flusher() const {
        return [state = state_](const platform::File& file) {
            {
                std::unique_lock<std::mutex> lock(state->mutex);
                if (!state->released) {
                    state->held = true;
                    state->changed.notify_all();
                    state->changed.wait(lock, [&] { return state->released; });
                    state->held = false;
                    state->changed.notify_all();
                }
            }
            return file.Sync();
        };
    }

    // Waits until a flush holds the disk, for at most a time far beyond any machine's delays; whether
    // one does.
    bool WaitUntilHeld() const {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::seconds(60), [&] { return state_->held; });
    }
    // Whether a flush holds the disk now.
    bool Held() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->held;
    }
    // The writes that found the disk held and waited.
    int HeldWrites() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->heldWrites;
    }
    // The writes that reached the file so far.
    int Writes() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->writes;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;      // a flush holds the disk
        bool released = false;  // Release was called
        int writes = 0;
        int heldWrites = 0;
    };
    // The longest a write waits for a held disk before it lets the disk go.
    static constexpr std::chrono::seconds kLongest{20};
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
