/*
 * Copies a text byte by byte, writing each control byte and DEL as "\xNN", except that with
 * keepLineEnds a tab and a CR LF pair pass unchanged.
 */
#include "messages/LKServerText.h"

#include <cstdio>

std::string LKControlCodes(const std::string& text, bool keepLineEnds) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Only a paired CR LF counts: in "a\rb" the lone CR still becomes "\x0D".
        const bool lineEnd = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                             (c == '\n' && i > 0 && text[i - 1] == '\r');
        const bool kept = keepLineEnds && (c == '\t' || lineEnd);
        if ((c < 0x20 && !kept) || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            shown += code;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}
