// The short form of a title or name for messages: at most 20 characters, a longer text cut to
// its first 17 and "...", its control bytes then shown as codes (LKServerText). No state; any thread.
#pragma once

#include <string>

#include "messages/LKServerText.h"

inline std::string LKDisplayName(const std::string& text) {
    constexpr size_t kMax = 20;
    constexpr size_t kKept = 17;
    return LKServerText(text.size() <= kMax ? text : text.substr(0, kKept) + "...");
}
