// One chunk of a file (type 14): a u32 length and that many raw bytes. A chunk to send is its head
// only: serialise writes the header and the length (8 bytes), and the sender puts the bytes behind
// them in its own buffer (SendFileObject builds its chunks so, a batch at a time). A received chunk
// reads its length and bytes from the socket after its already read header and writes them to an
// output stream (a length above kMaxChunkSize goes in pieces of that size).
// Not synchronised: one thread.
#pragma once

#include <cstdint>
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
    // The head of a chunk of `length` bytes, to be sent with them behind it.
    explicit FileData(uint32_t length);
    // Reads the length and the bytes after an already read header and writes them to `output`.
    // A length above `maxLength` is refused with SocketError before anything is read or allocated.
    // Throws LocalFileWriteError when the stream fails.
    FileData(const MessageHeader& received, Socket& socket, std::ostream& output, uint32_t maxLength);

    // A chunk of no bytes is its head: sent whole. A longer one is refused with a DebugException,
    // unsent: its bytes are its sender's to write behind the head.
    void send(Socket& socket) override;
    // Writes the header and the length (8 bytes).
    uint32_t serialise(MessageWriter& out) override;

    uint32_t length;
};

}  // namespace orvo
