// One chunk of a file (type 14): a u32 length and that many raw bytes. A chunk to send is its head
// only: serialise writes the header and the length (8 bytes), and the sender puts the bytes behind
// them in its own buffer (SendFileObject builds its chunks so, a batch at a time). Received chunks
// are read by ReceiveFileObject, through its own buffer.
// Not synchronised: one thread.
#pragma once

#include <cstdint>

#include "PlayerMessage.h"

namespace orvo {

// Largest chunk a sender builds (1 MiB + 1 byte).
constexpr uint32_t kMaxChunkSize = 0x100001;

// Thrown by ReceiveFileObject when the local file refuses the bytes. Deliberately not a
// std::exception: the session reports it with its own generic receive text.
struct LocalFileWriteError {};

class FileData : public PlayerMessage {
  public:
    // The head of a chunk of `length` bytes, to be sent with them behind it.
    explicit FileData(uint32_t length);

    // A chunk of no bytes is its head: sent whole. A longer one is refused with a DebugException,
    // unsent: its bytes are its sender's to write behind the head.
    void send(Socket& socket) override;
    // Writes the header and the length (8 bytes).
    uint32_t serialise(MessageWriter& out) override;

    uint32_t length;
};

}  // namespace orvo
