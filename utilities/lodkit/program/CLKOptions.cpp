#include "CLKOptions.h"

#include <strings.h>

namespace {

std::string& HelpText() {
    static std::string text;
    return text;
}

}  // namespace

void CLKOptions::SetHelpText(const std::string& text) {
    HelpText() = text;
}

const std::string& CLKOptions::GetHelpText() {
    return HelpText();
}

bool CLKOptions::IsOptionStart(unsigned position) const {
    for (const char* name : LKOption::kAll) {
        std::string candidate = std::string(kOptionPrefix) + name;
        if (position <= line_.size() && line_.size() - position >= candidate.size() &&
            strncasecmp(line_.c_str() + position, candidate.c_str(), candidate.size()) == 0) {
            return true;
        }
    }
    return false;
}

bool CLKOptions::Has(const char* name) const {
    std::string value;
    return FindOption(name, value);
}

bool CLKOptions::HasValue(const char* name) const {
    std::string value;
    return GetValue(name, value);
}

bool CLKOptions::GetValue(const char* name, std::string& value) const {
    return FindOption(name, value) && !value.empty();
}

bool CLKOptions::GetList(const char* name, std::vector<std::string>& list) const {
    std::string value;
    FindOption(name, value);
    std::size_t pos = 0;
    while ((pos = value.find_first_not_of(' ', pos)) != std::string::npos) {
        std::size_t end = value.find(' ', pos);
        if (end == std::string::npos) end = value.size();
        list.push_back(value.substr(pos, end - pos));
        pos = end;
    }
    return !list.empty();
}
