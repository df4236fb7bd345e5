#include "LKServerText.h"

#include <cstdio>

std::string LKServerText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", u);
            shown += code;
        } else {
            shown += c;
        }
    }
    return shown;
}
