/*
 * Builds, sends and parses discovery datagrams. Each outgoing message is serialised into a stack
 * buffer and sent whole; an incoming response is checked field by field against the datagram's
 * length.
 */
#include "PingMessages.h"

#include <unistd.h>

#include <cstring>

#include "MessageHeader.h"
#include "MessageWriter.h"
#include "Socket.h"
#include "String.h"

namespace orvo {

namespace {

constexpr size_t kHeaderSize = 4;
constexpr size_t kHostNameSize = 256;

}  // namespace

bool localHostName(std::string* name) {
    char buffer[kHostNameSize] = "";
    // Passing one byte less and then writing the last byte keeps the name terminated even if
    // gethostname truncates it without a terminator. On failure, *name is left untouched.
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return false;
    buffer[sizeof buffer - 1] = '\0';
    *name = buffer;
    return true;
}

PingResponse::PingResponse() : PlayerMessage(kPingResponseType) {
    if (!localHostName(&hostName)) hostName.clear();
}

PingResponse::PingResponse(const MessageHeader& received, std::string name)
    : PlayerMessage(received), hostName(std::move(name)) {}

uint32_t PingResponse::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    String(hostName).serialise(out);
    return out.writtenSince(start);
}

// Invariant: nothing is read at or past data + length.
std::optional<PingResponse> PingResponse::fromDatagram(const char* data, size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    // Eight bytes are the header plus the String's count. This check also makes length - textStart
    // below non-negative.
    if (length < kHeaderSize + 4) return std::nullopt;
    MessageHeader header;
    header.seq = bytes[0];
    header.rev = bytes[1];
    header.info = bytes[2];
    header.type = bytes[3];
    if (header.type != kPingResponseType) return std::nullopt;
    const uint32_t count = u32From(bytes + kHeaderSize);
    const size_t textStart = kHeaderSize + 4;
    // Take a length of 13 and a count of 5: the text is bytes 8 to 12 and is accepted. A count of
    // 6 would need a byte that never arrived, so it is rejected.
    if (count > kStringReadLimit || count > length - textStart) return std::nullopt;
    const char* text = data + textStart;
    const void* zero = std::memchr(text, '\0', count);
    // The name ends at its first zero byte. Without one, all count bytes are used.
    const size_t used = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : count;
    return PingResponse(header, std::string(text, used));
}

void sendDatagram(PlayerMessage& message, Socket& socket, const sockaddr_in* to) {
    char buffer[kMessageBufferSize];
    MessageWriter out(buffer, sizeof buffer);
    // A message too big for the kMessageBufferSize buffer throws from the writer before anything
    // is sent, which also keeps the int cast of its size small.
    message.serialise(out);
    socket.sendTo(out.data(), static_cast<int>(out.size()), to, 0);
}

}  // namespace orvo
