/*
 * Sends and exchanges player messages. A message serialises its header and fields through
 * MessageWriter into a stack buffer and goes out in one writeAll. exchange pairs a send with
 * reading the answer's header and turns an ErrorReply into its thrown DebugException. ErrorReply
 * reads its code and text from the socket and writes them after the header.
 */
#include "PlayerMessage.h"

#include "DebugException.h"
#include "ErrorReply.h"
#include "MessageWriter.h"
#include "Socket.h"
#include "SocketError.h"
#include "String.h"

namespace orvo {

PlayerMessage::PlayerMessage(uint8_t type) : header(type, kProtocolRevision, 0), received(false) {}

PlayerMessage::PlayerMessage(const MessageHeader& receivedHeader) : header(receivedHeader), received(true) {}

PlayerMessage::~PlayerMessage() = default;

void PlayerMessage::send(Socket& socket) {
    char buffer[kMessageBufferSize];
    MessageWriter out(buffer, sizeof buffer);
    serialise(out);
    socket.writeAll(out.data(), static_cast<int>(out.size()));
}

void PlayerMessage::process() {}

uint32_t PlayerMessage::serialise(MessageWriter& out) {
    const size_t start = out.size();
    // The header goes out as seq, rev, info, type, one byte each, so the base class alone reports
    // 4 bytes written.
    out.putU8(header.seq);
    out.putU8(header.rev);
    out.putU8(header.info);
    out.putU8(header.type);
    return out.writtenSince(start);
}

void PlayerMessage::exchange(MessageHeader* replyHeader, Socket& socket, int expectedType) {
    send(socket);
    const MessageHeader reply = readHeader(socket);
    if (static_cast<int8_t>(reply.type) == expectedType) {
        *replyHeader = reply;
        return;
    }
    // ErrorReply::process throws the server's own text and code, so only answers of other types
    // reach the generic throw below.
    if (reply.type == kErrorReplyType) ErrorReply(reply, socket).process();
    throw DebugException("Unexpected return", kBadArgumentError, __FILE__, __LINE__);
}

ErrorReply::ErrorReply(uint32_t code_, const std::string& text_)
    : PlayerMessage(kErrorReplyType), code(code_), text(text_) {}

ErrorReply::ErrorReply(const MessageHeader& header_, Socket& socket)
    : PlayerMessage(header_), code(readU32(socket)), text(String(socket).str()) {}

void ErrorReply::readBodyIfError(const MessageHeader& header_, Socket& socket) {
    // The temporary is built only to read the error's code and text off the socket, so the next
    // header read starts in step; it is then discarded.
    if (header_.type == kErrorReplyType) ErrorReply(header_, socket);
}

void ErrorReply::process() {
    throw DebugException(text, static_cast<int>(code), nullptr, 0);
}

uint32_t ErrorReply::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    out.putU32(code);
    String(text).serialise(out);
    return out.writtenSince(start);
}

}  // namespace orvo
