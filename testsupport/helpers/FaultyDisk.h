// A disk for the seams of a file's writer and flusher (a log's CLogDevice, a WriteBehind): writes go
// to the real file until it holds `room` bytes, and one that does not fit puts what fits and fails
// with ENOSPC, as a full disk does; flushes fail with an error from a given one on, as a failing
// device's do. The functions share the disk's state and may outlive the object.
// Thread-safe: the flush runs on a flusher thread while the writer writes.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "File.h"
#include "Status.h"

class FaultyDisk {
  public:
    using Write = std::function<platform::Status(platform::File&, const std::string&, std::size_t*)>;
    using Flush = std::function<platform::Status(const platform::File&)>;

    // The disk holds at most bytes written through Write, in all.
    FaultyDisk& Room(std::uint64_t bytes) {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->room = bytes;
        return *this;
    }
    // The from-th flush (counting from 1) and every one after it fail with error; the ones before
    // flush the real file.
    FaultyDisk& FailFlushes(int error, int from = 1) {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->flushError = error;
        state_->failFrom = from;
        return *this;
    }

    Write Writer() const {
        return [state = state_](platform::File& file, const std::string& bytes, std::size_t* put) {
            std::size_t fits = bytes.size();
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                if (state->used + fits > state->room)
                    fits = static_cast<std::size_t>(state->room - state->used);
                state->used += fits;
            }
            platform::Status status = file.Write(bytes.data(), fits, put);
            if (status && fits < bytes.size()) return platform::Status::FromError(ENOSPC);
            return status;
        };
    }
    Flush Flusher() const {
        return [state = state_](const platform::File& file) {
            int error = 0;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                ++state->flushes;
                if (state->flushError != 0 && state->flushes >= state->failFrom) error = state->flushError;
            }
            return error != 0 ? platform::Status::FromError(error) : file.Sync();
        };
    }

    // The flushes asked for so far.
    int Flushes() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->flushes;
    }

  private:
    struct State {
        std::mutex mutex;
        std::uint64_t room = std::numeric_limits<std::uint64_t>::max();
        std::uint64_t used = 0;
        int flushError = 0;
        int failFrom = 1;
        int flushes = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
