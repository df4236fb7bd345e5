#include "Replies.h"

#include "SocketError.h"

namespace orvo {

ValueMessage::ValueMessage(const MessageHeader& received, Socket& socket) : PlayerMessage(received) {
    try {
        value = readU32(socket);
    } catch (const SocketError&) {
        // the fields read so far stand; the rest stay zero
    }
}

FourValueMessage::FourValueMessage(const MessageHeader& received, Socket& socket) : PlayerMessage(received) {
    try {
        for (uint32_t& value : values) value = readU32(socket);
    } catch (const SocketError&) {
        // the fields read so far stand; the rest stay zero
    }
}

}  // namespace orvo
