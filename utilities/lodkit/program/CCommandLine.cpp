#include "program/CCommandLine.h"

#include <algorithm>
#include <cctype>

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
    for (int i = 1; i < argc; ++i) {
        line_ += argv[i];  // the host's bytes: paths among them must stay as typed
        line_ += ' ';
        arguments_.emplace_back(argv[i]);
    }
}

bool CCommandLine::IsOptionStart(unsigned /*position*/) const {
    return true;
}

bool CCommandLine::FindOption(const std::string& name, std::string& value) const {
    value.clear();
    const std::string key = Upper(kOptionPrefix + name);
    const std::string upper = Upper(line_);
    std::size_t found = upper.find(key);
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
        if (next == std::string::npos || IsOptionStart(static_cast<unsigned>(next))) break;
        search = next + 2;
    }

    std::size_t end = (next == std::string::npos) ? line_.size() : next;  // one past the value
    while (end > start && line_[end - 1] == ' ') --end;
    if (end > start) value = line_.substr(start, end - start);
    return true;
}
