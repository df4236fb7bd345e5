// The player messages that are a header and nothing else: the acknowledgement, goodbye, abort, end of
// changes and the free-space request. Value types; one thread.
#pragma once

#include "PlayerMessage.h"

namespace orvo {

// Ends a file transfer (sent by the receiving side) and answers EndChangesMessage.
class AckMessage : public PlayerMessage {
  public:
    AckMessage() : PlayerMessage(kAckMessageType) {}
    explicit AckMessage(const MessageHeader& received) : PlayerMessage(received) {}
};

// The client's last message on a connection; no answer.
class ByeMessage : public PlayerMessage {
  public:
    ByeMessage() : PlayerMessage(kByeMessageType) {}
};

// Sent instead of further chunks when the transfer controller stops a transfer; no answer.
class AbortMessage : public PlayerMessage {
  public:
    AbortMessage() : PlayerMessage(kAbortMessageType) {}
};

// Commits the changes made on this connection; answered by AckMessage or ErrorReply.
class EndChangesMessage : public PlayerMessage {
  public:
    EndChangesMessage() : PlayerMessage(kEndChangesMessageType) {}
};

// Asks the free space of the server's library; answered by FreeSpaceReply.
class FreeSpaceRequest : public PlayerMessage {
  public:
    FreeSpaceRequest() : PlayerMessage(kFreeSpaceRequestType) {}
};

}  // namespace orvo
