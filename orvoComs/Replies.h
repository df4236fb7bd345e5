// The server's answers whose value the caller reads after the header: free space, status, new id,
// track-file size and CDDB identifier; and two receive-only records of one and four u32 values.
// Value types; one thread.
#pragma once

#include <cstdint>

#include "PlayerMessage.h"

namespace orvo {

// Type 20; the caller then reads `kib` with readU32.
class FreeSpaceReply : public PlayerMessage {
  public:
    explicit FreeSpaceReply(const MessageHeader& received) : PlayerMessage(received) {}
};

// Type 26; the caller then reads `status` with readU32.
class StatusReply : public PlayerMessage {
  public:
    explicit StatusReply(const MessageHeader& received) : PlayerMessage(received) {}
};

// Type 33; the caller then reads `id` with readU32.
class IdReply : public PlayerMessage {
  public:
    explicit IdReply(const MessageHeader& received) : PlayerMessage(received) {}
};

// Type 39; the caller then reads `size` with readU32 (kNoMediaFile: nothing follows).
class TrackFileReply : public PlayerMessage {
  public:
    explicit TrackFileReply(const MessageHeader& received) : PlayerMessage(received) {}
};

// TrackFileReply size of a track without a media file.
constexpr uint32_t kNoMediaFile = 0xFFFFFFFF;

// Type 43; the caller then reads the identifier as a String.
class CddbIdReply : public PlayerMessage {
  public:
    explicit CddbIdReply(const MessageHeader& received) : PlayerMessage(received) {}
};

// A received record of one u32. A socket failure leaves the value 0.
class ValueMessage : public PlayerMessage {
  public:
    ValueMessage(const MessageHeader& received, Socket& socket);
    uint32_t value = 0;
};

// A received record of four u32. A socket failure keeps the values read so far; the rest stay 0.
class FourValueMessage : public PlayerMessage {
  public:
    FourValueMessage(const MessageHeader& received, Socket& socket);
    uint32_t values[4] = {0, 0, 0, 0};
};

}  // namespace orvo
