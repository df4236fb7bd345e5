/*
 * Parses and joins path strings by looking at their first bytes: a leading '/' marks a host path,
 * and a letter followed by ':' marks a drive. RootLength sizes a Windows-form root. The extension,
 * file-name and parent helpers walk the bytes and treat '\' and '/' alike as separators. Joins use
 * the separator of the left-hand path's form.
 */
#include "ShellPath.h"

#include <cctype>

namespace platform {
namespace {

// Length of the root prefix of a Windows-form path: "E:\" 3, "E:" 2, "\" 1, relative 0.
size_t RootLength(std::string_view path) {
    // A drive letter with a separator gives 3 ("E:\x"); without one it gives 2 ("E:x" is relative
    // to that drive).
    if (HasDriveLetter(path)) return path.size() > 2 && IsSeparator(path[2]) ? 3 : 2;
    return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

bool IsRooted(std::string_view path) {
    // A lone "\" is not rooted here, so PathAppend strips it and joins: "E:\a" + "\b" gives
    // "E:\a\b".
    return IsHostPath(path) || HasDriveLetter(path);
}

}  // namespace

bool IsHostPath(std::string_view path) {
    return !path.empty() && path[0] == '/';
}

bool HasDriveLetter(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

char PathSeparator(std::string_view path) {
    return IsHostPath(path) ? '/' : '\\';
}

std::string PathStripToRoot(std::string_view path) {
    if (IsHostPath(path)) {
        while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
        return std::string(path);
    }
    return std::string(path.substr(0, RootLength(path)));
}

std::string PathDriveRoot(std::string_view path) {
    std::string root = PathStripToRoot(path);
    return root.empty() ? "." : root;
}

std::string PathOfDriveText(std::string_view text) {
    if (text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]))) return std::string(text) + ":";
    return std::string(text);
}

std::string PathAppend(std::string_view path, std::string_view more) {
    if (IsRooted(more)) return std::string(more);
    while (!more.empty() && IsSeparator(more.front())) more.remove_prefix(1);
    std::string out(path);
    if (more.empty()) return out;
    // "E:" ends in ':', not a separator, so one is added: "E:" + "b" gives "E:\b".
    if (!out.empty() && !IsSeparator(out.back())) out += PathSeparator(path);
    out += more;
    return out;
}

std::string_view PathFindExtension(std::string_view path) {
    size_t dot = std::string_view::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c == '.') {
            dot = i;
        } else if (c == ' ' || IsSeparator(c)) {
            dot = std::string_view::npos;
        }
    }
    // With no extension, an empty view at the end of path is returned, so callers can subtract its
    // size.
    return dot == std::string_view::npos ? path.substr(path.size()) : path.substr(dot);
}

std::string PathAddExtension(std::string_view path, std::string_view ext) {
    std::string out(path);
    if (PathFindExtension(path).empty()) out += ext;
    return out;
}

std::string PathRenameExtension(std::string_view path, std::string_view ext) {
    return PathRemoveExtension(path) + std::string(ext);
}

std::string PathRemoveExtension(std::string_view path) {
    return std::string(path.substr(0, path.size() - PathFindExtension(path).size()));
}

std::string_view PathFindFileName(std::string_view path) {
    size_t start = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        // A separator or ':' starts a new component only when a non-separator follows it; the last
        // byte is never tested, so "E:\a\" gives "a\".
        bool breaks = IsSeparator(path[i]) || path[i] == ':';
        if (breaks && !IsSeparator(path[i + 1])) start = i + 1;
    }
    return path.substr(start);
}

bool PathNamesEqual(std::string_view a, std::string_view b) {
    // Only ASCII letters are folded; bytes above 0x7F must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string PathRemoveFileSpec(std::string_view path) {
    size_t root = IsHostPath(path) ? 1 : RootLength(path);
    std::string_view rest = path.substr(root);
    while (!rest.empty() && IsSeparator(rest.back())) rest.remove_suffix(1);
    size_t cut = rest.find_last_of("\\/");
    if (cut == std::string_view::npos) return std::string(path.substr(0, root));
    while (cut > 0 && IsSeparator(rest[cut - 1])) --cut;
    return std::string(path.substr(0, root)) + std::string(rest.substr(0, cut));
}

}  // namespace platform
