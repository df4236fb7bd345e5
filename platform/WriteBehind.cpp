#include "WriteBehind.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace platform {

WriteBehind::WriteBehind(Write write, Flush flush, std::size_t bound)
    : write_(write ? std::move(write) : Write([](File& file, const std::string& bytes, std::size_t* put) {
          return file.Write(bytes.data(), bytes.size(), put);
      })),
      flush_(flush ? std::move(flush) : Flush([](const File& file) { return file.Sync(); })),
      bound_(bound) {}

WriteBehind::~WriteBehind() {
    End();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void WriteBehind::Begin(File* file) {
    std::lock_guard<std::mutex> lock(mutex_);
    file_ = file;
    handed_ = done_ = 0;
    if (thread_.joinable() || inline_) return;
    try {
        thread_ = std::thread([this] { Run_(); });
    } catch (const std::system_error&) {
        inline_ = true;  // no thread to be had: each piece is written and flushed as it is handed over
    }
}

void WriteBehind::Append(std::string bytes, std::string note) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (file_ == nullptr) return;
    progress_.wait(lock, [&] { return waitingBytes_ == 0 || waitingBytes_ + bytes.size() <= bound_; });
    waitingBytes_ += bytes.size();
    waiting_.push_back(Piece{std::move(bytes), std::move(note)});
    ++handed_;
    if (inline_) return WritePending_(lock);
    lock.unlock();
    wake_.notify_one();
}

WriteBehind::Failure WriteBehind::TakeFailure(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wait) progress_.wait(lock, [this] { return done_ == handed_; });
    return std::exchange(failure_, Failure());
}

WriteBehind::Failure WriteBehind::End() {
    Failure failure = TakeFailure(true);
    std::lock_guard<std::mutex> lock(mutex_);
    file_ = nullptr;  // the thread is idle: every piece is done, and only the writer hands over
    return failure;
}

void WriteBehind::Run_() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (!waiting_.empty()) {
            WritePending_(lock);
        } else if (stopping_) {
            return;
        }
    }
}

void WriteBehind::WritePending_(std::unique_lock<std::mutex>& lock) {
    // Invariant: done_ <= handed_, and one batch at a time is written: the pieces taken here are
    // the ones after done_, in the order handed over.
    File& file = *file_;
    std::vector<Piece> pieces;
    pieces.swap(waiting_);
    lock.unlock();
    std::vector<Status> written(pieces.size());
    bool any = false;
    WriteAll_(file, pieces, &written, &any);
    lock.lock();
    for (const Piece& piece : pieces) waitingBytes_ -= piece.bytes.size();
    lock.unlock();
    progress_.notify_all();  // a writer held by the bound goes on while the flush runs
    const Status flushed = any ? flush_(file) : Status();
    lock.lock();
    for (std::size_t n = 0; n < pieces.size(); ++n) {
        const Status& status = written[n] ? flushed : written[n];
        if (!status) Fail_(status, pieces[n].note);
    }
    done_ += pieces.size();
    progress_.notify_all();
}

void WriteBehind::WriteAll_(File& file, const std::vector<Piece>& pieces, std::vector<Status>* written,
                            bool* any) {
    std::string all;
    for (const Piece& piece : pieces) all += piece.bytes;
    std::size_t put = 0;
    const Status status = write_(file, all, &put);
    // The pieces that lie whole in what was put are written; the one cut there failed, and each after
    // it is tried on its own.
    std::size_t n = 0;
    for (std::size_t at = 0; n < pieces.size() && at + pieces[n].bytes.size() <= put; ++n)
        at += pieces[n].bytes.size();
    *any = n > 0;
    if (n == pieces.size()) return;
    (*written)[n] = status.ok() ? Status::FromError(EIO) : status;
    for (++n; n < pieces.size(); ++n) {
        const Status alone = write_(file, pieces[n].bytes, &put);
        if (alone && put == pieces[n].bytes.size()) {
            *any = true;
        } else {
            (*written)[n] = alone.ok() ? Status::FromError(EIO) : alone;
        }
    }
}

void WriteBehind::Fail_(const Status& status, const std::string& note) {
    if (!failure_) failure_ = Failure{status, note, 0};
    ++failure_.pieces;
}

}  // namespace platform
