#include "PathText.h"

#include "ShellPath.h"
#include "Text.h"

namespace platform {

std::string PathAppendName(std::string_view path, std::string_view name) {
    if (HasDriveLetter(path)) return PathAppend(path, name);
    return PathAppend(path, Cp1252ToUtf8(name));
}

std::string PathFromArgument(std::string_view argument) {
    return HasDriveLetter(argument) ? Utf8ToCp1252(argument) : std::string(argument);
}

std::string PathText(std::string_view path) {
    return HasDriveLetter(path) ? std::string(path) : Utf8ToCp1252(path);
}

}  // namespace platform
