#include "PathText.h"

#include "Drive.h"
#include "FileSystem.h"
#include "ShellPath.h"
#include "Text.h"

namespace platform {

std::string PathAppendName(std::string_view path, std::string_view name) {
    if (HasDriveLetter(path)) return PathAppend(path, name);
    return PathAppend(path, Cp1252ToUtf8(name));
}

std::string PathAppendName(std::string_view path, const HostPath& name) {
    std::string joined(path);
    if (name.empty()) return joined;
    std::string text = name.bytes();
    if (HasDriveLetter(path)) {
        text = Utf8ToCp1252(name.bytes());
        HostPath host;
        const bool asText =
            Cp1252ToUtf8(text) == name.bytes() && text.find_first_of("\\:") == std::string::npos;
        if (!asText && ToHostPath(path, &host)) {
            // Without a link on the way, as a set's files are opened.
            std::string physical;
            if (PhysicalPath(host.bytes(), &physical)) host = HostPath(physical);
            return (host / name).bytes();
        }
    }
    // Joined as it is: a name is never taken for a rooted path.
    if (!joined.empty() && !IsSeparator(joined.back())) joined += PathSeparator(path);
    return joined + text;
}

std::string PathFromArgument(std::string_view argument) {
    return HasDriveLetter(argument) ? Utf8ToCp1252(argument) : std::string(argument);
}

std::string PathText(std::string_view path) {
    return HasDriveLetter(path) ? std::string(path) : Utf8ToCp1252(path);
}

}  // namespace platform
