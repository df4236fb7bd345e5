#include "program/CCommandLine.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

void CCommandLine::Build(int argc, char** argv) {
    line_ = " ";
    arguments_.clear();
    starts_.clear();
    for (int i = 1; i < argc; ++i) {
        starts_.push_back(line_.size() - 1);
        line_ += argv[i];  // the host's bytes: paths among them must stay as typed
        line_ += ' ';
        arguments_.emplace_back(argv[i]);
    }
}

bool CCommandLine::IsOptionStart(unsigned /*position*/) const {
    return true;
}

int CCommandLine::ArgumentAt(std::size_t position) const {
    auto it = std::lower_bound(starts_.begin(), starts_.end(), position);
    if (it == starts_.end() || *it != position) return -1;
    return static_cast<int>(std::distance(starts_.begin(), it));
}

bool CCommandLine::FindOption(const std::string& name, std::string& value) const {
    value.clear();
    // Only where an argument begins: an option's name inside a value is part of the value.
    auto startsOption = [this](std::size_t p) {
        return ArgumentAt(p) >= 0 && IsOptionStart(static_cast<unsigned>(p));
    };
    const std::string key = Upper(kOptionPrefix + name);
    const std::string upper = Upper(line_);
    std::size_t found = upper.find(key);
    while (found != std::string::npos && !startsOption(found)) found = upper.find(key, found + 1);
    if (found == std::string::npos) return false;

    std::size_t start = found + key.size();
    std::size_t firstWord = line_.find_first_not_of(' ', start);
    if (firstWord != std::string::npos) start = firstWord;

    // The value runs up to the next " -" that starts a recognised option.
    std::size_t search = start;
    std::size_t next;
    for (;;) {
        if (search < line_.size() && line_[search] == '-' && search > 0 && line_[search - 1] == ' ') --search;
        next = line_.find(kOptionPrefix, search);
        if (next == std::string::npos || startsOption(next)) break;
        search = next + 2;
    }

    std::size_t end = (next == std::string::npos) ? line_.size() : next;  // one past the value
    while (end > start && line_[end - 1] == ' ') --end;
    if (end > start) value = line_.substr(start, end - start);
    return true;
}
