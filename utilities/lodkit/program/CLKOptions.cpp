#include "program/CLKOptions.h"

#include <strings.h>

#include <cstring>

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

const char* CLKOptions::OptionAt(const std::string& text, std::size_t position) {
    for (const char* name : LKOption::kAll) {
        std::string candidate = std::string(kOptionPrefix) + name;
        if (position <= text.size() && text.size() - position >= candidate.size() &&
            strncasecmp(text.c_str() + position, candidate.c_str(), candidate.size()) == 0) {
            return name;
        }
    }
    return nullptr;
}

bool CLKOptions::IsOptionStart(unsigned position) const {
    return OptionAt(line_, position) != nullptr;
}

bool CLKOptions::FindUnknownOption(std::string& argument) const {
    bool password = false;  // the argument in turn is the password
    for (const std::string& arg : arguments_) {
        const bool isPassword = password;
        password = false;
        if (arg.empty() || arg[0] != '-') continue;
        // As the line holds it: a blank before and after.
        const std::string word = std::string(1, ' ') + arg + ' ';
        const char* name = OptionAt(word, 0);
        if (name == nullptr && !isPassword) {
            argument = arg;
            return true;
        }
        // "-RestorePassword" alone: the next argument is its value.
        password = name == LKOption::kRestorePassword &&
                   word.size() == std::strlen(kOptionPrefix) + std::strlen(name);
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
