/*
 * Implements the shared, copy-on-change byte store declared for SimBytes: an empty value holds no
 * buffer, own gives a private buffer before any change, and the stream operator prints a short
 * escaped preview for test output.
 */
#include "SimBytes.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace orvosim {
namespace {

// Bytes a printed SimBytes shows.
constexpr size_t kShownBytes = 32;

}  // namespace

SimBytes::SimBytes(std::string bytes) {
    *this = std::move(bytes);
}

SimBytes& SimBytes::operator=(std::string bytes) {
    if (bytes.empty()) {
        // Empty bytes are stored as a null pointer, so every empty SimBytes compares equal by
        // pointer.
        bytes_.reset();
    } else {
        bytes_ = std::make_shared<std::string>(std::move(bytes));
    }
    return *this;
}

const std::string& SimBytes::str() const {
    static const std::string kNone;
    return bytes_ ? *bytes_ : kNone;
}

std::string& SimBytes::own() {
    // No other object can start sharing them meanwhile: that needs a copy of this one.
    if (!bytes_) {
        bytes_ = std::make_shared<std::string>();
    } else if (bytes_.use_count() > 1) {
        // Copied only when another object shares the buffer; a sole owner changes its bytes in
        // place.
        bytes_ = std::make_shared<std::string>(*bytes_);
    }
    return *bytes_;
}

std::ostream& operator<<(std::ostream& out, const SimBytes& bytes) {
    const std::string& s = bytes.str();
    out << s.size() << " bytes \"";
    // At most 32 bytes are shown; printable ASCII other than the quote and backslash appears as
    // is, and every other byte as "\xHH". Three bytes 'a', 0x00, 'b' print as 3 bytes "a\x00b".
    for (size_t i = 0; i < std::min(s.size(), kShownBytes); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out << s[i];
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out << escaped;
        }
    }
    return out << (s.size() > kShownBytes ? "\"..." : "\"");
}

}  // namespace orvosim
