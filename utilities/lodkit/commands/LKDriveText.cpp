/*
 * A lone letter gets ":"; other text is returned unchanged.
 */
#include "commands/LKDriveText.h"

#include <cctype>

std::string LKDriveText(const std::string& text) {
    if (text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]))) return text + ":";
    return text;
}
