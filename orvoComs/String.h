// The protocol's text field: a u32 byte count, then the bytes, no terminator. A received count above
// kStringReadLimit is refused before any text is read; a received text ends at its first zero byte.
// A value type; one thread.
#pragma once

#include <cstdint>
#include <string>

namespace orvo {

class MessageWriter;
class Socket;

// Largest text count a reader accepts.
constexpr uint32_t kStringReadLimit = 1024;

class String {
  public:
    String() = default;
    // A null text is taken as empty.
    String(const char* text) : value_(text ? text : "") {}  // NOLINT: converts like the text it holds
    String(const std::string& text) : value_(text) {}       // NOLINT
    // Reads a String from the socket; throws SocketError "string too big" for a count above the limit.
    explicit String(Socket& socket);

    // Writes the count and the bytes; returns count + 4.
    uint32_t serialise(MessageWriter& out) const;

    const std::string& str() const { return value_; }
    const char* c_str() const { return value_.c_str(); }
    size_t size() const { return value_.size(); }
    bool empty() const { return value_.empty(); }
    bool operator==(const char* text) const { return value_ == text; }

  private:
    std::string value_;
};

}  // namespace orvo
