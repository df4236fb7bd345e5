#include "FileData.h"

#include <algorithm>
#include <vector>

#include "DebugException.h"
#include "MessageWriter.h"
#include "Socket.h"
#include "SocketError.h"

namespace orvo {

FileData::FileData(uint32_t length_) : PlayerMessage(kFileDataType), length(length_) {}

FileData::FileData(const MessageHeader& received, Socket& socket, std::ostream& output, uint32_t maxLength)
    : PlayerMessage(received), length(readU32(socket)) {
    if (length > maxLength) {
        throw SocketError(kBadArgumentError, "FileData chunk longer than the bytes expected", __FILE__,
                          __LINE__);
    }
    // One exact read and one write per piece; a chunk longer than any a sender builds goes in
    // pieces of that size, so the buffer stays bounded whatever the length announced.
    std::vector<char> buffer(std::min(length, kMaxChunkSize));
    for (uint32_t left = length; left > 0;) {
        const uint32_t piece = std::min(left, static_cast<uint32_t>(buffer.size()));
        socket.read(buffer.data(), static_cast<int>(piece), true);
        output.write(buffer.data(), piece);
        if (!output) throw LocalFileWriteError{};
        left -= piece;
    }
}

void FileData::send(Socket& socket) {
    if (length > 0) {
        throw DebugException("FileData: the chunk's bytes are not the message's", kBadArgumentError, __FILE__,
                             __LINE__);
    }
    PlayerMessage::send(socket);
}

uint32_t FileData::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    out.putU32(length);
    return out.writtenSince(start);
}

}  // namespace orvo
