#include "FileSyncer.h"

#include <liburing.h>

#include <cerrno>
#include <utility>

namespace platform {

struct FileSyncer::Ring {
    // Room for every flush in flight (the completion queue holds twice as many).
    Ring() : up(io_uring_queue_init(kMaxInFlight, &ring, 0) == 0) {}
    ~Ring() {
        if (up) io_uring_queue_exit(&ring);  // a flush still in flight ends in the kernel
    }
    io_uring ring{};
    const bool up;  // whether the kernel set the ring up
};

FileSyncer::FileSyncer(Mode mode) {
    if (mode != Mode::kBehind) return;
    auto ring = std::make_unique<Ring>();
    if (ring->up) ring_ = std::move(ring);
}

FileSyncer::~FileSyncer() {
    Collect(true);
}

void FileSyncer::Start(const File& file, std::string note) {
    while (notes_.size() >= kMaxInFlight) Reap_(true);
    const std::uint64_t n = next_++;
    notes_.emplace(n, std::move(note));
    if (ring_ && file.fd_ >= 0) {
        io_uring_sqe* entry = io_uring_get_sqe(&ring_->ring);
        if (entry != nullptr) {
            io_uring_prep_fsync(entry, file.fd_, 0);
            io_uring_sqe_set_flags(entry, IOSQE_ASYNC);  // straight to the kernel's workers
            io_uring_sqe_set_data64(entry, n);
            int rc;
            do {
                rc = io_uring_submit(&ring_->ring);
            } while (rc == -EINTR);
            if (rc == 1) return;
        }
    }
    End_(n, file.Sync());  // no ring, or it took nothing: the flush runs here
}

FileSyncer::Ended FileSyncer::Collect(bool wait) {
    Reap_(false);
    while (wait && !notes_.empty()) Reap_(true);
    if (failed_.empty()) return Ended();
    Ended first = std::move(failed_.begin()->second);
    failed_.clear();
    return first;
}

void FileSyncer::Reap_(bool wait) {
    if (!ring_) return;  // every flush ended in Start
    bool reaped = false;
    for (;;) {
        io_uring_cqe* completion = nullptr;
        int rc = io_uring_peek_cqe(&ring_->ring, &completion);
        if (rc == -EAGAIN && wait && !reaped) {
            do {
                rc = io_uring_wait_cqe(&ring_->ring, &completion);
            } while (rc == -EINTR);
        }
        if (rc == -EAGAIN) return;
        if (rc != 0) {
            // A ring that cannot be waited on is given up: its flushes count as failed, and later
            // flushes run at once.
            const Status lost = Status::FromError(-rc);
            while (!notes_.empty()) End_(notes_.begin()->first, lost);
            ring_.reset();
            return;
        }
        const std::uint64_t n = io_uring_cqe_get_data64(completion);
        const int result = completion->res;
        io_uring_cqe_seen(&ring_->ring, completion);
        End_(n, result >= 0 ? Status() : Status::FromError(-result));
        reaped = true;
    }
}

void FileSyncer::End_(std::uint64_t n, const Status& status) {
    auto note = notes_.find(n);
    if (note == notes_.end()) return;
    if (!status) failed_.emplace(n, Ended{status, std::move(note->second)});
    notes_.erase(note);
}

}  // namespace platform
