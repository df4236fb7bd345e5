/*
 * Appends fields to a bounded buffer. Every write checks the room first, so an oversized field
 * throws before any byte changes.
 */
#include "MessageWriter.h"

#include <cstring>

#include "DebugException.h"
#include "SocketError.h"

namespace orvo {

void MessageWriter::reserve(size_t length) const {
    // Comparing against room() rather than forming cursor_ + length keeps the test free of pointer
    // overflow.
    if (length > room()) {
        throw DebugException("message too big for the send buffer", kBadArgumentError, __FILE__, __LINE__);
    }
}

uint32_t MessageWriter::putU8(uint8_t value) {
    reserve(1);
    *cursor_++ = static_cast<char>(value);
    return 1;
}

uint32_t MessageWriter::putU32(uint32_t value) {
    reserve(4);
    // The most significant byte goes first: 0x01020304 is written as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) *cursor_++ = static_cast<char>((value >> shift) & 0xFF);
    return 4;
}

uint32_t MessageWriter::putBytes(const char* data, size_t length) {
    reserve(length);
    // The guard keeps memcpy from ever being called for an empty write.
    if (length > 0) std::memcpy(cursor_, data, length);
    cursor_ += length;
    return static_cast<uint32_t>(length);
}

// Claims bytes without writing them, for callers that have already filled them through cursor().
void MessageWriter::advance(size_t length) {
    reserve(length);
    cursor_ += length;
}

}  // namespace orvo
