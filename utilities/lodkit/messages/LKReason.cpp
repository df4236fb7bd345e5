#include "messages/LKReason.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// The heading line of the player library's failure texts (orvo::DebugException): "Error:", then
// the failing step ("recv", a server's text) and, when there is one, the system's text, each on a
// line of its own.
constexpr const char* kLibraryHeading = "Error:";

// The lines of text, split at line feeds (a carriage return before one goes with it); lines of
// nothing but blanks are left out.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool Indented(const std::string& line) {
    return line[0] == '\t';
}

// Whether text ends in a word or a closing bracket or quote with no full stop after it: every
// reason line ends in one, added where its text has none ("Read-only file system."), as the
// messages that end in their reason give it one.
bool WantsFullStop(const std::string& text) {
    const unsigned char last = static_cast<unsigned char>(text.back());
    return std::isalnum(last) || std::strchr(")]}\"'", last) != nullptr;
}

// The step and the system's text after a library heading at lines[at] as one line; at moves to the
// last line taken. Only lines of the library's own (not indented) are taken.
std::string LibraryFailure(const std::vector<std::string>& lines, std::size_t& at) {
    std::string step;
    if (at + 1 < lines.size() && !Indented(lines[at + 1])) {
        step = lines[++at];
        step.erase(step.find_last_not_of(": ") + 1);  // "gethostbyname: " names its step so
        if (at + 1 < lines.size() && !Indented(lines[at + 1]))
            step += (step.empty() ? "" : ": ") + lines[++at];
    }
    return step.empty() ? std::string(kLibraryHeading) : step;
}

}  // namespace

std::string LKPlayerErrorText(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    if (lines.empty() || lines[0] != kLibraryHeading) return text;
    std::size_t at = 0;
    std::string folded = LibraryFailure(lines, at);
    while (++at < lines.size()) folded += "\r\n" + lines[at];
    return folded;
}

std::string& LKAppendReason(std::string& text, const std::string& reason) {
    const std::vector<std::string> lines = Lines(reason);
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const std::string& line = lines[at];
        text += "\r\n";
        if (line == kLibraryHeading) {
            text += '\t' + LibraryFailure(lines, at);
        } else {
            if (!Indented(line)) text += '\t';
            text += line;
        }
        if (WantsFullStop(text)) text += '.';
    }
    return text;
}

std::string LKWithReason(std::string text, const std::string& reason) {
    LKAppendReason(text, reason);
    return text;
}
