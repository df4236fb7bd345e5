#include "FileObject.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>

#include "ControlMessages.h"
#include "DebugException.h"
#include "ErrorReply.h"
#include "FileData.h"
#include "FileMessage.h"
#include "MessageHeader.h"
#include "MessageWriter.h"
#include "Socket.h"
#include "SocketError.h"
#include "Trace.h"
#include "TransferController.h"

namespace orvo {

FileObject::FileObject(const char* path, uint32_t size, TransferController* controller)
    : bytesLeft(size),
      chunksPerStep(1),
      chunkSize(0),
      fileSize(size),
      ready(false),
      ackEnabled(true),
      controller_(controller ? controller : &defaultTransferController),
      path_(path ? path : "") {}

FileObject::FileObject(const char* path, uint32_t size, TransferController* controller, bool isSender)
    : FileObject(path, size, controller) {
    if (!prepare(size, isSender)) return;
    try {
        open(isSender);
    } catch (const std::exception& error) {
        errorText = error.what();
    }
}

FileObject::FileObject(int fd, const char* path, uint32_t size, TransferController* controller, bool isSender)
    : FileObject(path, size, controller) {
    if (!prepare(size, isSender)) {
        if (fd >= 0) ::close(fd);
    } else if (fd >= 0) {
        adopt(fd, isSender);
    } else if (size > 0) {
        errorText = isSender ? "Error Opening Input File" : "Error Opening Output File";
    } else {
        setWanted(kPollWritable);  // an empty file needs none
        ready = true;
    }
}

bool FileObject::prepare(uint32_t size, bool isSender) {
    isSender_ = isSender;
    trace(kTraceProtocol, 20, "FileObject ctor called");
    if (isSender) trace(kTraceProtocol, 20, "FileObject : sending `%s'", path_.c_str());
    if (!isSender && size == 0) trace(kTraceProtocol, 200, "FileObject : Zero Length File");
    if (controller_->steps == 0) {
        errorText = "Transfer controller has no steps";
        return false;
    }
    sizeChunks(size);
    return true;
}

FileObject::~FileObject() = default;

void FileObject::sizeChunks(uint32_t size) {
    const uint32_t steps = controller_->steps;
    chunkSize = size / steps;
    while (chunkSize > 0x100000) {
        chunkSize /= 2;
        chunksPerStep *= 2;
    }
    if (size % steps != 0) ++chunkSize;
    assert(chunkSize <= kMaxChunkSize);
}

void FileObject::open(bool isSender) {
    if (isSender) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw DebugException("Error Opening Input File", 0, __FILE__, __LINE__);
        adopt(fd, true);
    } else if (fileSize > 0) {
        // The file just made or emptied is written through the descriptor that did it.
        adopt(createFile(path_.c_str()), false);
    } else {
        setWanted(kPollWritable);
        ready = true;
    }
}

void FileObject::adopt(int fd, bool isSender) {
    const std::ios::openmode mode = std::ios::binary | (isSender ? std::ios::in : std::ios::out);
    file_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, mode);  // closes fd when it goes
    if (!isSender) output_.rdbuf(file_.get());  // a sender reads the descriptor itself (readv)
    setWanted(isSender || fileSize == 0 ? kPollWritable : kPollReadable);
    ready = true;
}

int FileObject::createFile(const char* path) {
    auto create = [path] { return ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); };
    int fd = create();
    if (fd < 0 && errno == ENOENT) {
        const std::string text(path);
        for (size_t slash = text.find('/', 1); slash != std::string::npos;
             slash = text.find('/', slash + 1)) {
            ::mkdir(text.substr(0, slash).c_str(), 0777);  // failures show in the open that follows
        }
        fd = create();
    }
    if (fd < 0) throw DebugException("open", errno, __FILE__, __LINE__);
    return fd;
}

void FileObject::transfer(Socket& socket) {
    socket_ = &socket;
    // A file of one batch goes out in one send: there is nothing to hold back.
    const bool corked = isSender_ && bytesLeft > SendFileObject::kBatchBytes;
    if (corked) socket.setCork(true);
    // The controller's abort question, and the socket's own (its owner's) while it has one.
    std::function<bool()> before = socket.abortCheck();
    socket.setAbortCheck([this, before] { return controller_->aborted() || (before && before()); });
    struct Restore {
        Socket& socket;
        bool corked;
        std::function<bool()> before;
        ~Restore() {
            if (corked) socket.setCork(false);  // whatever the end: nothing is left held back
            socket.setAbortCheck(std::move(before));
        }
    } restore{socket, corked, std::move(before)};
    doAction();
    socket_ = nullptr;
}

void FileObject::stop() {
    sendHeld();
    socket_->setCork(false);
    AbortMessage().send(*socket_);
    ready = false;
}

// Invariant: `counter` chunks remain before the next onEvent(true); `first` until a call returned true.
void FileObject::doAction() {
    trace(kTraceProtocol, 20, "Do Action Called");
    const int timeoutMs =
        controller_->pollTimeoutMs > INT_MAX ? INT_MAX : static_cast<int>(controller_->pollTimeoutMs);
    uint32_t counter = chunksPerStep;
    bool first = true;
    for (;;) {
        if (stalled_) {
            const int rc = socket_->waitReady(wanted_, timeoutMs);
            if (rc < 0) return stop();
            if (rc == 0) {
                if (!controller_->onEvent(false, this, first)) {
                    ready = false;
                    errorText = kTimedOutText;
                    return;
                }
                first = false;
                continue;
            }
            stalled_ = false;
        }
        if (doData()) return;
        if (stalled_) continue;  // nothing moved
        if (--counter != 0) continue;
        counter = chunksPerStep;
        if (!controller_->onEvent(true, this, first)) return stop();
        first = false;
    }
}

size_t SendFileObject::Batch::countedEnd() const {
    return std::min(size_t{counted} * stride, size);
}

bool SendFileObject::Batch::holds() const {
    return counted <= ready && ready <= chunks && sent <= countedEnd() && (!waiting || counted == chunks);
}

// The next chunks, up to kBatchBytes of them (at least one), built into the batch's buffer one
// after the other: each chunk's head in sending order, the bytes of all of them read from the file
// with one readv straight into their places. A chunk whose bytes the file did not give whole (it
// ended, or failed) and those after it are not ready: counting the first of them stops the
// transfer, as reading it did when chunks were read one at a time.
void SendFileObject::buildBatch() {
    assert(chunkSize > 0 && chunkSize <= bytesLeft);
    const uint32_t chunksLeft = (bytesLeft - 1) / chunkSize + 1;  // the last one may be shorter
    const uint32_t count = std::min<uint32_t>(
        {chunksLeft, std::max<uint32_t>(1, kBatchBytes / chunkSize), static_cast<uint32_t>(kMaxBatchChunks)});
    const size_t stride = size_t{chunkSize} + 8;
    if (batch_.buffer.size() < count * stride) batch_.buffer.resize(count * stride);
    iovec parts[kMaxBatchChunks];
    size_t at = 0;
    uint32_t left = bytesLeft;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t length = std::min(chunkSize, left);
        MessageWriter out(batch_.buffer.data() + at, 8);
        FileData(length).serialise(out);
        parts[k] = {batch_.buffer.data() + at + 8, length};
        at += 8 + size_t{length};
        left -= length;
    }
    batch_.chunks = count;
    batch_.ready = readInto(parts, count);
    batch_.counted = 0;
    batch_.stride = stride;
    batch_.size = at;
    batch_.sent = 0;
}

uint32_t SendFileObject::readInto(iovec* parts, uint32_t count) {
    const int fd = file_ ? file_->fd() : -1;
    uint32_t filled = 0;
    // Invariant: parts[filled, count) are the places still to fill, parts[filled] perhaps in part.
    while (filled < count) {
        const ssize_t got = ::readv(fd, parts + filled, static_cast<int>(count - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // a failure, or a file shorter than it was said to be
        for (size_t taken = static_cast<size_t>(got); taken > 0;) {
            iovec& part = parts[filled];
            const size_t take = std::min(taken, part.iov_len);
            part.iov_base = static_cast<char*>(part.iov_base) + take;
            part.iov_len -= take;
            taken -= take;
            if (part.iov_len == 0) ++filled;
        }
    }
    return filled;
}

void SendFileObject::sendHeld() {
    const size_t end = batch_.countedEnd();
    if (end > batch_.sent)
        socket().writeAll(batch_.buffer.data() + batch_.sent, static_cast<int>(end - batch_.sent));
    batch_.sent = end;
}

// Chunks are counted (moved) one a call, as the controller's steps count them, and go out a batch
// at a time: the whole batch once its last chunk is counted; a stop sends those counted first.
bool SendFileObject::doData() {
    assert(batch_.holds());
    if (bytesLeft > 0 && !batch_.waiting) {
        if (batch_.counted == batch_.chunks) buildBatch();
        if (batch_.counted == batch_.ready) {
            stop();
            throw DebugException("Error Reading Input File", 0, __FILE__, __LINE__);
        }
        ++batch_.counted;
        bytesLeft -= chunkSize;
        if (bytesLeft > 0 && bytesLeft < chunkSize) chunkSize = bytesLeft;  // the last chunk carries the rest
        if (batch_.counted < batch_.chunks) return false;
        batch_.waiting = true;
    }
    if (batch_.waiting) {
        // Tried first; only a socket with no room at all is waited for (as a time-out of the controller).
        const int sent =
            socket().trySend(batch_.buffer.data() + batch_.sent, static_cast<int>(batch_.size - batch_.sent));
        if (sent == 0) {
            stalled_ = true;
            return false;
        }
        batch_.sent += static_cast<size_t>(sent);
        sendHeld();  // the rest of the batch
        batch_.waiting = false;
        if (bytesLeft == 0) {
            socket().setCork(false);  // the last chunk leaves now
            if (!ackEnabled) return true;
            setWanted(kPollReadable);
        }
        return false;
    }
    if (!ackEnabled) return true;
    if (!ackAwaited_ && !socket().hasUnread()) {
        ackAwaited_ = true;
        setWanted(kPollReadable);
        stalled_ = true;  // the receiver answers after its last write: wait as for a chunk
        return false;
    }
    const MessageHeader header = readHeader(socket());
    if (header.type == kAckMessageType) return true;
    ErrorReply::readBodyIfError(header, socket());  // keeps the stream in step for the next request
    throw SocketError(kBadArgumentError, "No ack", __FILE__, __LINE__);
}

ReceiveFileObject::ReceiveFileObject(const FileMessage& message, TransferController* controller)
    : FileObject(message.name.c_str(), message.size, controller, false) {}

size_t ReceiveFileObject::fill(uint64_t owed, const Deadline* deadline) {
    if (!readAhead_) {
        // As much as the largest chunk and its header, or the whole file when that is less; not
        // zeroed, as every byte is read before it is used.
        capacity_ = static_cast<size_t>(std::min<uint64_t>(kMaxChunkSize + 8, uint64_t{fileSize} + 8));
        readAhead_.reset(new char[capacity_]);
    }
    if (begin_ == end_) begin_ = end_ = 0;
    if (end_ == capacity_) {
        std::memmove(readAhead_.get(), readAhead_.get() + begin_, buffered());
        end_ -= begin_;
        begin_ = 0;
    }
    const uint64_t room = std::min<uint64_t>(capacity_ - end_, owed - buffered());
    char* into = readAhead_.get() + end_;
    const int got = deadline ? socket().readSome(into, static_cast<int>(room), *deadline)
                             : socket().tryRead(into, static_cast<int>(room));
    end_ += static_cast<size_t>(got);
    return static_cast<size_t>(got);
}

void ReceiveFileObject::need(size_t count, uint64_t owed, Deadline deadline) {
    while (buffered() < count) fill(owed, &deadline);
}

// The bytes a well-formed stream still owes from the first unparsed byte are at least those of one
// chunk holding every byte left; reading no further never takes a byte of the next message.
bool ReceiveFileObject::doData() {
    trace(kTraceProtocol, 10, "Rx: Do Data Called");
    trace(kTraceProtocol, 10, "Rx: %u bytes left", bytesLeft);
    if (bytesLeft > 0) {
        if (buffered() == 0 && fill(uint64_t{bytesLeft} + 8, nullptr) == 0) {
            stalled_ = true;
            return false;
        }
        // The chunk has begun: all of it arrives within one time-out from here.
        const Deadline deadline = socket().readDeadline();
        need(4, uint64_t{bytesLeft} + 8, deadline);
        const MessageHeader header =
            headerFrom(reinterpret_cast<const unsigned char*>(readAhead_.get() + begin_));
        begin_ += 4;
        if (header.type != kFileDataType) {
            trace(kTraceProtocol, 500, "ReceiveFileObject::doData(): wrong header type (%d)", header.type);
            char text[128];
            std::snprintf(text, sizeof text,
                          "ReceiveFileObject::doData(): wrong header type (seq %d, rev %d, info %d, type %d)",
                          static_cast<int8_t>(header.seq), static_cast<int8_t>(header.rev),
                          static_cast<int8_t>(header.info), static_cast<int8_t>(header.type));
            socket().unread(readAhead_.get() + begin_, static_cast<int>(buffered()));  // its body
            begin_ = end_;
            ErrorReply::readBodyIfError(header, socket());
            throw SocketError(kBadArgumentError, text, __FILE__, __LINE__);
        }
        need(4, uint64_t{bytesLeft} + 4, deadline);
        const uint32_t length = u32From(reinterpret_cast<const unsigned char*>(readAhead_.get() + begin_));
        begin_ += 4;
        if (length > bytesLeft) {
            throw SocketError(kBadArgumentError, "FileData chunk longer than the bytes expected", __FILE__,
                              __LINE__);
        }
        if (length == 0) {
            // It would move nothing, for as long as the peer sends them.
            throw SocketError(kBadArgumentError, "FileData chunk of no bytes before the end of the file",
                              __FILE__, __LINE__);
        }
        const uint32_t after = bytesLeft - length;
        for (uint32_t left = length; left > 0;) {
            if (buffered() == 0) fill(uint64_t{left} + (after > 0 ? uint64_t{after} + 8 : 0), &deadline);
            const uint32_t take = static_cast<uint32_t>(std::min<size_t>(left, buffered()));
            output_.write(readAhead_.get() + begin_, take);
            if (!output_) throw LocalFileWriteError{};
            begin_ += take;
            left -= take;
        }
        bytesLeft = after;
        if (bytesLeft == 0) setWanted(kPollWritable);
        return false;
    }
    if (file_ && !output_.flush()) throw LocalFileWriteError{};  // every byte on disk first
    if (ackEnabled) AckMessage().send(socket());
    return true;
}

}  // namespace orvo
