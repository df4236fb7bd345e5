/*
 * Reading takes the count first and refuses a large one before allocating, then fills a zeroed
 * buffer one byte longer than the count, so the text is always terminated even when the peer sends
 * no zero byte.
 */
#include "String.h"

#include <vector>

#include "MessageHeader.h"
#include "MessageWriter.h"
#include "Socket.h"
#include "SocketError.h"
#include "Trace.h"

namespace orvo {

String::String(Socket& socket) {
    const uint32_t count = readU32(socket);
    trace(kTraceProtocol, 20, "String::String : read size %u from sock", count);
    if (count > kStringReadLimit) {
        trace(kTraceProtocol, 200, "String::String : size (%u) read from sock > %u", count, kStringReadLimit);
        throw SocketError(kBadArgumentError, "string too big", __FILE__, __LINE__);
    }
    std::vector<char> bytes(count + 1, '\0');
    socket.read(bytes.data(), static_cast<int>(count), true);
    value_ = bytes.data();  // up to the first zero byte
}

uint32_t String::serialise(MessageWriter& out) const {
    const size_t start = out.size();
    out.putU32(static_cast<uint32_t>(value_.size()));
    out.putBytes(value_.data(), value_.size());
    // writtenSince measures from start, so "abc" returns 7: four count bytes and three text bytes.
    return out.writtenSince(start);
}

}  // namespace orvo
