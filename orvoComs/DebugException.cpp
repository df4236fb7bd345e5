#include "DebugException.h"

#include <cstring>

namespace orvo {

namespace {

std::string buildMessage(const std::string& text, int error) {
    std::string message = "\nError:\n" + text + "\n";
    if (error != 0) {
        char buffer[256];
        // GNU strerror_r returns the text, which may or may not live in the buffer.
        message += strerror_r(error, buffer, sizeof buffer);
    }
    return message;
}

}  // namespace

DebugException::DebugException(const std::string& text, int error, const char* file, int line)
    : message_(buildMessage(text, error)), error_(error), file_(file), line_(line) {}

DebugException::~DebugException() = default;

const char* DebugException::what() const noexcept {
    return message_.c_str();
}

}  // namespace orvo
