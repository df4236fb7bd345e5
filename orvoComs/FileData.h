// One chunk of a file (type 14): a u32 length and that many raw bytes. Sending reads the bytes from
// the input stream into a buffer of their own (length + 32 bytes); receiving writes them to the output
// stream through a bounded buffer. Not synchronised: one thread.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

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
    FileData(std::istream& input, uint32_t length);
    // Reads the length and the bytes after an already read header and writes them to `output`.
    // A length above `maxLength` is refused with SocketError before anything is read or allocated.
    // Throws LocalFileWriteError when the stream fails.
    FileData(const MessageHeader& received, Socket& socket, std::ostream& output, uint32_t maxLength);

    // Sends header, length and the bytes in one writeAll. An input that delivers fewer bytes than
    // `length` sends an AbortMessage instead and throws DebugException "Error Reading Input File".
    void send(Socket& socket) override;
    // Writes the header and the length (8 bytes); the data follows them in send().
    uint32_t serialise(MessageWriter& out) override;

    uint32_t length;

  private:
    std::istream* input_ = nullptr;  // borrowed; null for a received chunk
};

}  // namespace orvo
