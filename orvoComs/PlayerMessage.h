// Base of every player message. A message built for sending serialises its header and fields into a
// 2048-byte buffer and writes it in one writeAll; a received message is built from its already read
// header and reads its own fields from the socket, each read waiting for all of its bytes.
// Not synchronised: a message is used by one thread.
#pragma once

#include <cstdint>

#include "MessageHeader.h"

namespace orvo {

class MessageWriter;
class Socket;

class PlayerMessage {
  public:
    // For sending: a header of this type with the next sequence number, revision 2, info 0.
    explicit PlayerMessage(uint8_t type);
    // For a message whose header has been read.
    explicit PlayerMessage(const MessageHeader& receivedHeader);
    PlayerMessage(const PlayerMessage&) = default;
    PlayerMessage& operator=(const PlayerMessage&) = default;
    virtual ~PlayerMessage();

    // Serialises the message and writes every byte; a message longer than the send buffer is refused
    // with a DebugException before anything is written.
    virtual void send(Socket& socket);
    // Does nothing, except in ErrorReply.
    virtual void process();
    // Writes the header and then the fields; returns the bytes written.
    virtual uint32_t serialise(MessageWriter& out);

    // Sends this message and reads the answer's header into *replyHeader. An ErrorReply is read whole
    // and thrown as its DebugException; any other type throws "Unexpected return" (only its header is
    // read).
    void exchange(MessageHeader* replyHeader, Socket& socket, int expectedType);

    MessageHeader header;  // the message's header; a sender may lower its rev after construction
    bool received;         // true for a message built from a received header
};

}  // namespace orvo
