/*
 * Stamps outgoing headers from a shared sequence counter. Also decodes the 4-byte header and
 * big-endian u32 fields, from bytes in hand or by reading the socket.
 */
#include "MessageHeader.h"

#include <atomic>

#include "Socket.h"

namespace orvo {

namespace {

// The counter is 8 bits wide, so fetch_add wraps it from 255 back to 0.
std::atomic<uint8_t> sequenceCounter{0};

}  // namespace

// fetch_add returns the value it had before, so the first header built gets seq 0.
MessageHeader::MessageHeader(uint8_t type_, uint8_t rev_, uint8_t info_)
    : seq(sequenceCounter.fetch_add(1)), rev(rev_), info(info_), type(type_) {}

MessageHeader headerFrom(const unsigned char* bytes) {
    MessageHeader header;
    header.seq = bytes[0];
    header.rev = bytes[1];
    header.info = bytes[2];
    header.type = bytes[3];
    return header;
}

uint32_t u32From(const unsigned char* bytes) {
    // For example, bytes 00 00 01 02 give 258.
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

MessageHeader readHeader(Socket& socket) {
    unsigned char bytes[4];
    socket.read(reinterpret_cast<char*>(bytes), 4, true);
    return headerFrom(bytes);
}

uint32_t readU32(Socket& socket) {
    unsigned char bytes[4];
    socket.read(reinterpret_cast<char*>(bytes), 4, true);
    return u32From(bytes);
}

}  // namespace orvo
