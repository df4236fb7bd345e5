#include "Drive.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "ShellPath.h"

namespace platform {
namespace {

// path with every '\' turned into '/'.
std::string Slashes(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

// The components of rest, a path below a drive's root, joined with '/': as on a drive, "." is
// dropped and ".." climbs one component but never above the root.
std::string BelowRoot(std::string_view rest) {
    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        std::string_view part = rest.substr(0, end);
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (std::string_view part : parts) {
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

}  // namespace

std::string DriveVariable(char letter) {
    return std::string("LODKIT_DRIVE_") + static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

Status ToHostPath(std::string_view path, HostPath* host) {
    if (path.empty()) return Status(ENOENT, "The path is empty.");
    if (path.find('\0') != std::string_view::npos) return Status(EINVAL, "The path contains a zero byte.");
    if (IsHostPath(path)) {
        *host = HostPath(std::string(path));
        return Status();
    }
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        return Status(ENOENT, "Network paths are not supported: " + std::string(path));
    }
    if (!HasDriveLetter(path)) {
        *host = HostPath(Slashes(path));
        return Status();
    }
    std::string variable = DriveVariable(path[0]);
    const char* folder = std::getenv(variable.c_str());
    if (folder == nullptr || *folder == '\0') {
        return Status(ENOENT, std::string("The drive ") + variable.back() +
                                  ": is not mapped to a folder. Set " + variable +
                                  " to the folder that stands for it.");
    }
    std::string base(folder);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // The folder is the host's bytes; the rest of the path is program text, converted here once.
    *host = HostPath(base) / HostPath::FromText(BelowRoot(path.substr(2)));
    return Status();
}

Status ToHostPath(std::string_view path, std::string* host) {
    HostPath bytes;
    Status s = ToHostPath(path, &bytes);
    if (s) *host = bytes.bytes();
    return s;
}

}  // namespace platform
