/*
 * Builds and reads the file messages. The local constructors take a size from the file on disk
 * through stat. The receiving constructors read fields from the socket, and a failed read leaves
 * the message invalid or its size zero. Each serialise writes the PlayerMessage header, then its
 * own fields, and returns the bytes written since it began.
 */
#include "FileMessage.h"

#include <sys/stat.h>

#include <limits>

#include "DebugException.h"
#include "MessageWriter.h"
#include "SocketError.h"
#include "String.h"

namespace orvo {

namespace {

// The size of a local file; false when it cannot be examined or does not fit 32 bits.
bool localFileSize(const char* path, uint32_t& size) {
    struct stat info {};
    if (path == nullptr || ::stat(path, &info) != 0) return false;
    // A file of 5 GiB fails here instead of wrapping to 1 GiB.
    if (static_cast<unsigned long long>(info.st_size) > std::numeric_limits<uint32_t>::max()) return false;
    size = static_cast<uint32_t>(info.st_size);
    return true;
}

}  // namespace

FileMessage::FileMessage(uint8_t type, const char* localPath, const char* name_)
    : PlayerMessage(type), name(name_ ? name_ : (localPath ? localPath : "")) {
    if (localPath) {
        valid = localFileSize(localPath, size);
        if (!valid) size = 0;
    } else {
        // With no local path the size stays 0, so only a non-empty name makes it valid.
        valid = !name.empty();
    }
}

FileMessage::FileMessage(const MessageHeader& received, Socket& socket) : PlayerMessage(received) {
    try {
        name = String(socket).str();
        size = readU32(socket);
        // Thrown only to reach the catch below, which leaves valid false and the size 0.
        if (size > kMaxAnnouncedFileSize)
            throw DebugException("fileSize", kBadArgumentError, __FILE__, __LINE__);
        valid = true;
    } catch (const std::exception&) {
        size = 0;  // refused: the message stays invalid
    }
}

uint32_t FileMessage::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    String(name).serialise(out);
    out.putU32(size);
    return out.writtenSince(start);
}

FileSizeMessage::FileSizeMessage(const char* localPath) : PlayerMessage(kFileSizeMessageType) {
    if (!localFileSize(localPath, size)) size = 0;
}

FileSizeMessage::FileSizeMessage(const MessageHeader& received, Socket& socket) : PlayerMessage(received) {
    try {
        // Only SocketError is caught here, so any other exception passes to the caller.
        size = readU32(socket);
    } catch (const SocketError&) {
        // the size stays zero
    }
}

uint32_t FileSizeMessage::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    out.putU32(size);
    return out.writtenSince(start);
}

}  // namespace orvo
