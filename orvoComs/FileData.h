// One chunk of a file (type 14): a u32 length and that many raw bytes. Sending reads the bytes from
// the input stream into a buffer behind the header (length + 32 bytes) and writes both at once;
// receiving reads them from the socket with one exact read and writes them to the output stream
// (a length above kMaxChunkSize goes in pieces of that size). The buffer is the caller's when it
// gives one (a transfer reuses one for all its chunks), else the message's own.
// Not synchronised: one thread.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "PlayerMessage.h"

namespace orvo {

// Largest chunk a sender builds (1 MiB + 1 byte).
constexpr uint32_t kMaxChunkSize = 0x100001;

// Thrown by the receive constructor when the local file refuses the bytes. Deliberately not a
// std::exception: the session reports it with its own generic receive text.
struct LocalFileWriteError {};

class FileData : public PlayerMessage {
  public:
    // `input` must outlive the message; `length` bytes are read from it when the message is sent.
    // `buffer`, when given, must outlive the message; it is grown to the message's size and kept.
    FileData(std::istream& input, uint32_t length, std::vector<char>* buffer = nullptr);
    // Reads the length and the bytes after an already read header and writes them to `output`.
    // A length above `maxLength` is refused with SocketError before anything is read or allocated.
    // `buffer` as above. Throws LocalFileWriteError when the stream fails.
    FileData(const MessageHeader& received, Socket& socket, std::ostream& output, uint32_t maxLength,
             std::vector<char>* buffer = nullptr);
    // Not copyable: the buffer may be the message's own.
    FileData(const FileData&) = delete;
    FileData& operator=(const FileData&) = delete;

    // Sends header, length and the bytes in one writeAll. An input that delivers fewer bytes than
    // `length` sends an AbortMessage instead and throws DebugException "Error Reading Input File".
    void send(Socket& socket) override;
    // Builds header, length and the bytes in the buffer for the caller to send; false (nothing to
    // send) when the input delivers fewer than `length` bytes.
    bool build();
    // The bytes build() made.
    const char* data() const { return buffer_->data(); }
    size_t size() const { return size_t{length} + 8; }
    // Writes the header and the length (8 bytes); the data follows them in send().
    uint32_t serialise(MessageWriter& out) override;

    uint32_t length;

  private:
    std::istream* input_ = nullptr;  // borrowed; null for a received chunk
    std::vector<char>* buffer_;      // borrowed, or own_
    std::vector<char> own_;          // the buffer when the caller gives none
};

}  // namespace orvo
