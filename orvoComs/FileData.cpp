/*
 * Builds the head of a file chunk: the common header and a u32 length. The chunk's bytes are never
 * part of the message, so only an empty chunk may be sent on its own.
 */
#include "FileData.h"

#include "DebugException.h"
#include "MessageWriter.h"
#include "Socket.h"
#include "SocketError.h"

namespace orvo {

FileData::FileData(uint32_t length_) : PlayerMessage(kFileDataType), length(length_) {}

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
    // Counts header and length together.
    return out.writtenSince(start);
}

}  // namespace orvo
