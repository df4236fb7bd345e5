// The 4-byte header of every player message (seq, rev, info, type), the message type numbers, and the
// two plain field readers. Building a header for sending takes the next value of the process-wide
// sequence counter, which is atomic and so safe from any thread.
#pragma once

#include <cstdint>

namespace orvo {

class Socket;

enum MessageType : uint8_t {
    kFileMessageType = 1,
    kFileRequestType = 2,
    kFileSizeMessageType = 8,
    kAckMessageType = 11,
    kByeMessageType = 12,
    kAbortMessageType = 13,
    kFileDataType = 14,
    kPingRequestType = 17,
    kPingResponseType = 18,
    kPathFreeSpaceRequestType = 19,
    kFreeSpaceReplyType = 20,
    kEndChangesMessageType = 21,
    kStatusReplyType = 26,
    kErrorReplyType = 27,
    kCreateAlbumRequestType = 30,
    kCreateArtistRequestType = 31,
    kAddTrackRequestType = 32,
    kIdReplyType = 33,
    kFreeSpaceRequestType = 34,
    kCheckCddbRequestType = 35,
    kCheckCddbValueRequestType = 36,
    kUpdateGenreRequestType = 37,
    kTrackFileRequestType = 38,
    kTrackFileReplyType = 39,
    kLookupInfoRequestType = 40,
    kStatusRequestType = 41,
    kCddbIdRequestType = 42,
    kCddbIdReplyType = 43,
};

// The revision of every message the library builds, unless the server speaks an older one.
constexpr uint8_t kProtocolRevision = 2;

struct MessageHeader {
    // An all-zero header (type 0 matches no reply).
    MessageHeader() = default;
    // A header for sending: seq is the counter's value, and the counter goes up by one (mod 256).
    MessageHeader(uint8_t type, uint8_t rev, uint8_t info);

    uint8_t seq = 0;
    uint8_t rev = 0;
    uint8_t info = 0;
    uint8_t type = 0;
};

// The header held in its 4 wire bytes.
MessageHeader headerFrom(const unsigned char* bytes);

// The u32 held in 4 bytes of network byte order.
uint32_t u32From(const unsigned char* bytes);

// Reads a header with one exact 4-byte read; socket failures pass on, so the caller's error text says
// why no answer came.
MessageHeader readHeader(Socket& socket);

// Reads exactly 4 bytes and converts them from network byte order; socket failures pass on.
uint32_t readU32(Socket& socket);

}  // namespace orvo
