// A bounded cursor over a send buffer: messages serialise their header and fields through it. A write
// that would pass the end of the buffer is refused with a DebugException, before anything is written.
// Borrows the buffer; one thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvo {

// Size of the buffer every message but a file chunk is built in before it is sent.
constexpr size_t kMessageBufferSize = 2048;

class MessageWriter {
  public:
    // `buffer` must hold `capacity` bytes and outlive the writer.
    MessageWriter(char* buffer, size_t capacity) : begin_(buffer), cursor_(buffer), end_(buffer + capacity) {}

    // Each returns the number of bytes written.
    uint32_t putU8(uint8_t value);
    uint32_t putU32(uint32_t value);  // network byte order
    uint32_t putBytes(const char* data, size_t length);

    const char* data() const { return begin_; }
    size_t size() const { return static_cast<size_t>(cursor_ - begin_); }
    // Bytes written since size() was `start`.
    uint32_t writtenSince(size_t start) const { return static_cast<uint32_t>(size() - start); }
    // Where the next byte goes; for writers that fill the buffer themselves after the fields.
    char* cursor() { return cursor_; }
    size_t room() const { return static_cast<size_t>(end_ - cursor_); }
    void advance(size_t length);

  private:
    void reserve(size_t length) const;

    char* begin_;
    char* cursor_;
    char* end_;
};

}  // namespace orvo
