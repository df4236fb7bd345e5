#include "Replies.h"

#include <iostream>

#include "SocketError.h"

namespace orvo {

ValueMessage::ValueMessage(const MessageHeader& received, Socket& socket) : PlayerMessage(received) {
    try {
        value = readU32(socket);
    } catch (const SocketError& error) {
        std::cerr << error.what() << std::endl;
    }
}

FourValueMessage::FourValueMessage(const MessageHeader& received, Socket& socket) : PlayerMessage(received) {
    try {
        for (uint32_t& value : values) value = readU32(socket);
    } catch (const SocketError& error) {
        std::cerr << error.what() << std::endl;
    }
}

}  // namespace orvo
