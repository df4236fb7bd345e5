#include "FileData.h"

#include <algorithm>
#include <vector>

#include "ControlMessages.h"
#include "MessageWriter.h"
#include "Socket.h"
#include "SocketError.h"

namespace orvo {

FileData::FileData(std::istream& input, uint32_t length_, std::vector<char>* buffer)
    : PlayerMessage(kFileDataType), length(length_), input_(&input), buffer_(buffer ? buffer : &own_) {}

FileData::FileData(const MessageHeader& received, Socket& socket, std::ostream& output, uint32_t maxLength,
                   std::vector<char>* buffer)
    : PlayerMessage(received), length(readU32(socket)), buffer_(buffer ? buffer : &own_) {
    if (length > maxLength) {
        throw SocketError(kBadArgumentError, "FileData chunk longer than the bytes expected", __FILE__,
                          __LINE__);
    }
    // One exact read and one write per chunk; a chunk longer than any a sender builds goes in
    // pieces of that size, so the buffer stays bounded whatever the length announced.
    const uint32_t capacity = std::min(length, kMaxChunkSize);
    if (buffer_->size() < capacity) buffer_->resize(capacity);
    for (uint32_t left = length; left > 0;) {
        const uint32_t piece = std::min(left, capacity);
        socket.read(buffer_->data(), static_cast<int>(piece), true);
        output.write(buffer_->data(), piece);
        if (!output) throw LocalFileWriteError{};
        left -= piece;
    }
}

uint32_t FileData::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    out.putU32(length);
    return out.writtenSince(start);
}

bool FileData::build() {
    const size_t capacity = size_t{length} + 32;
    if (buffer_->size() < capacity) buffer_->resize(capacity);
    MessageWriter out(buffer_->data(), capacity);
    serialise(out);
    input_->read(out.cursor(), length);
    return static_cast<uint64_t>(input_->gcount()) == length;
}

void FileData::send(Socket& socket) {
    if (!build()) {
        AbortMessage().send(socket);
        throw DebugException("Error Reading Input File", 0, __FILE__, __LINE__);
    }
    socket.writeAll(data(), static_cast<int>(size()));
}

}  // namespace orvo
