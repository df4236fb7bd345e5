#include "FileSyncer.h"

#include <liburing.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Entries of the ring: one flush in flight, with room to spare.
constexpr unsigned kRingEntries = 2;

// fsync of fd, again while it is interrupted.
Status SyncNow(int fd) {
    if (fd < 0) return Status::FromError(EBADF);
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? Status() : Status::LastError();
}

}  // namespace

struct FileSyncer::Ring {
    Ring() : up(io_uring_queue_init(kRingEntries, &ring, 0) == 0) {}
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
    Finish();
}

void FileSyncer::Start(const File& file) {
    inFlight_ = true;
    if (ring_ && file.fd_ >= 0) {
        io_uring_sqe* entry = io_uring_get_sqe(&ring_->ring);
        if (entry != nullptr) {
            io_uring_prep_fsync(entry, file.fd_, 0);
            io_uring_sqe_set_flags(entry, IOSQE_ASYNC);  // straight to the kernel's workers
            int rc;
            do {
                rc = io_uring_submit(&ring_->ring);
            } while (rc == -EINTR);
            if (rc == 1) {
                queued_ = true;
                return;
            }
        }
    }
    done_ = SyncNow(file.fd_);  // no ring, or it took nothing: the flush runs here
}

Status FileSyncer::Finish() {
    if (!inFlight_) return Status();
    inFlight_ = false;
    if (!queued_) return std::move(done_);
    queued_ = false;
    io_uring_cqe* completion = nullptr;
    int rc;
    do {
        rc = io_uring_wait_cqe(&ring_->ring, &completion);
    } while (rc == -EINTR);
    if (rc != 0) {
        ring_.reset();  // a ring that cannot be waited on is given up: later flushes run at once
        return Status::FromError(-rc);
    }
    const int result = completion->res;
    io_uring_cqe_seen(&ring_->ring, completion);
    return result >= 0 ? Status() : Status::FromError(-result);
}

}  // namespace platform
