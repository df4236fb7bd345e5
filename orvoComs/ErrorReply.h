// The server's error answer (type 27): a code and a text. Processing it throws the DebugException that
// carries them. A value type; one thread.
#pragma once

#include <cstdint>
#include <string>

#include "PlayerMessage.h"

namespace orvo {

class ErrorReply : public PlayerMessage {
  public:
    ErrorReply(uint32_t code, const std::string& text);
    // Reads code and text after an already read header of type 27.
    ErrorReply(const MessageHeader& header, Socket& socket);

    // After a header read in place of another answer: when it is an ErrorReply, reads its code and
    // text so that the stream stays in step; any other type is left as it is.
    static void readBodyIfError(const MessageHeader& header, Socket& socket);

    // Throws DebugException(text, code) with no source file and line 0.
    [[noreturn]] void process() override;
    uint32_t serialise(MessageWriter& out) override;

    uint32_t code;
    std::string text;
};

}  // namespace orvo
