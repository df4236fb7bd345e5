#include "FileObject.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "ControlMessages.h"
#include "DebugException.h"
#include "ErrorReply.h"
#include "FileData.h"
#include "FileMessage.h"
#include "MessageHeader.h"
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
        createFile(path_.c_str());
        // createFile has just emptied the file: emptying it again would make the file system
        // write every byte back at the close, as it does for a file replaced by truncation.
        const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) throw DebugException("Error Opening Output File", 0, __FILE__, __LINE__);
        adopt(fd, false);
    } else {
        setWanted(kPollWritable);
        ready = true;
    }
}

void FileObject::adopt(int fd, bool isSender) {
    const std::ios::openmode mode = std::ios::binary | (isSender ? std::ios::in : std::ios::out);
    file_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, mode);  // closes fd when it goes
    if (isSender) {
        input_.rdbuf(file_.get());
    } else {
        output_.rdbuf(file_.get());
    }
    setWanted(isSender || fileSize == 0 ? kPollWritable : kPollReadable);
    ready = true;
}

void FileObject::createFile(const char* path) {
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
    ::close(fd);
}

void FileObject::transfer(Socket& socket) {
    pollEntry_.handle = socket.getFd();
    socket_ = &socket;
    doAction();
    socket_ = nullptr;
}

// Invariant: `counter` chunks remain before the next onEvent(true); `first` until a call returned true.
void FileObject::doAction() {
    trace(kTraceProtocol, 20, "Do Action Called");
    const int timeoutMs =
        controller_->pollTimeoutMs > INT_MAX ? INT_MAX : static_cast<int>(controller_->pollTimeoutMs);
    uint32_t counter = chunksPerStep;
    bool first = true;
    for (;;) {
        const int rc = orvo::poll(&pollEntry_, 1, timeoutMs);
        if (rc < 0) throw DebugException("poll", errno, __FILE__, __LINE__);
        if (rc == 0) {
            if (!controller_->onEvent(false, this, first)) {
                ready = false;
                errorText = "Transfer timed out";
                return;
            }
            first = false;
            continue;
        }
        if (doData()) return;
        if (--counter != 0) continue;
        counter = chunksPerStep;
        if (!controller_->onEvent(true, this, first)) {
            AbortMessage().send(*socket_);
            ready = false;
            return;
        }
        first = false;
    }
}

bool SendFileObject::doData() {
    if (bytesLeft > 0) {
        assert(chunkSize > 0 && chunkSize <= bytesLeft);
        FileData(input_, chunkSize, &chunkBuffer_).send(socket());
        bytesLeft -= chunkSize;
        if (bytesLeft == 0) {
            if (!ackEnabled) return true;
            setWanted(kPollReadable);
            return false;
        }
        if (bytesLeft < chunkSize) chunkSize = bytesLeft;
        return false;
    }
    if (!ackEnabled) return true;
    const MessageHeader header = readHeader(socket());
    if (header.type == kAckMessageType) return true;
    ErrorReply::readBodyIfError(header, socket());  // keeps the stream in step for the next request
    throw SocketError(kBadArgumentError, "No ack", __FILE__, __LINE__);
}

ReceiveFileObject::ReceiveFileObject(const FileMessage& message, TransferController* controller)
    : FileObject(message.name.c_str(), message.size, controller, false) {}

bool ReceiveFileObject::doData() {
    trace(kTraceProtocol, 10, "Rx: Do Data Called");
    trace(kTraceProtocol, 10, "Rx: %u bytes left", bytesLeft);
    if (bytesLeft > 0) {
        const MessageHeader header = readHeader(socket());
        if (header.type != kFileDataType) {
            trace(kTraceProtocol, 500, "ReceiveFileObject::doData(): wrong header type (%d)", header.type);
            char text[128];
            std::snprintf(text, sizeof text,
                          "ReceiveFileObject::doData(): wrong header type (seq %d, rev %d, info %d, type %d)",
                          static_cast<int8_t>(header.seq), static_cast<int8_t>(header.rev),
                          static_cast<int8_t>(header.info), static_cast<int8_t>(header.type));
            ErrorReply::readBodyIfError(header, socket());
            throw SocketError(kBadArgumentError, text, __FILE__, __LINE__);
        }
        const FileData chunk(header, socket(), output_, bytesLeft, &chunkBuffer_);
        bytesLeft -= chunk.length;
        if (bytesLeft == 0) setWanted(kPollWritable);
        return false;
    }
    if (file_ && !output_.flush()) throw LocalFileWriteError{};  // every byte on disk first
    if (ackEnabled) AckMessage().send(socket());
    return true;
}

}  // namespace orvo
