#include "FileSyncer.h"

#include <system_error>
#include <utility>

namespace platform {

FileSyncer::FileSyncer(Flush flush)
    : flush_(flush ? std::move(flush) : Flush([](const File& file) { return file.Sync(); })) {}

FileSyncer::~FileSyncer() {
    End();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void FileSyncer::Begin(const File& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    file_ = &file;
    noted_ = begun_ = flushed_ = 0;
    if (thread_.joinable() || inline_) return;
    try {
        thread_ = std::thread([this] { Run_(); });
    } catch (const std::system_error&) {
        inline_ = true;  // no thread to be had: each write is flushed as it is noted
    }
}

void FileSyncer::Wrote(const std::string& note) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (file_ == nullptr) return;
    if (noted_ == begun_) firstNote_ = note;
    ++noted_;
    if (inline_) return FlushPending_(lock);
    lock.unlock();
    wake_.notify_one();
}

FileSyncer::Failure FileSyncer::TakeFailure(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wait) covered_.wait(lock, [this] { return flushed_ == noted_; });
    return std::exchange(failure_, Failure());
}

FileSyncer::Failure FileSyncer::End() {
    Failure failure = TakeFailure(true);
    std::lock_guard<std::mutex> lock(mutex_);
    file_ = nullptr;  // no flush runs: every write noted is flushed, and only the writer notes
    return failure;
}

void FileSyncer::Run_() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || noted_ > begun_; });
        if (noted_ > begun_) {
            FlushPending_(lock);
        } else if (stopping_) {
            return;
        }
    }
}

void FileSyncer::FlushPending_(std::unique_lock<std::mutex>& lock) {
    // Invariant: flushed_ <= begun_ <= noted_, and one flush at a time runs, so the one begun here
    // covers writes begun_ + 1 to upTo, each noted before it began.
    const File& file = *file_;
    const std::uint64_t from = begun_;
    const std::uint64_t upTo = noted_;
    std::string note = std::move(firstNote_);
    begun_ = upTo;
    lock.unlock();
    const Status status = flush_(file);
    lock.lock();
    flushed_ = upTo;
    if (!status) {
        if (!failure_) failure_ = Failure{status, std::move(note), 0};
        failure_.writes += upTo - from;
    }
    covered_.notify_all();
}

}  // namespace platform
