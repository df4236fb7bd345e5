/*
 * Implements CLKOptions' lookups over the command line that CCommandLine holds: the joined text
 * line_, each argument in arguments_ and its start in starts_. OptionAt finds which option name
 * begins at a position of a text, and IsPassword walks back over bare "-RestorePassword" arguments
 * so that a password is never read as an option. IsOptionStart and FindUnknownOption join the two.
 * The getters go through FindOption, and GetList splits a value at blanks. The help text is a
 * function-local static that is set at start-up and read later.
 */
#include "program/CLKOptions.h"

#include <strings.h>

#include <cstring>

namespace {

std::string& HelpText() {
    static std::string text;
    return text;
}

// Whether arg is "-RestorePassword" and nothing else, in any case.
bool IsPasswordOption(const std::string& arg) {
    // The names end in a blank, so strlen minus one counts only the letters: 15 for
    // "RestorePassword ".
    const std::size_t length = std::strlen(LKOption::kRestorePassword) - 1;  // without its blank
    // The argument must be exactly a dash plus those letters: "-restorepassword" (16 bytes)
    // matches, but "-RestorePasswords" (17) does not.
    return arg.size() == length + 1 && arg[0] == '-' &&
           strncasecmp(arg.c_str() + 1, LKOption::kRestorePassword, length) == 0;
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
        // Checking position first keeps text.size() - position from wrapping around. The candidate
        // keeps its name's trailing blank, so "-Restore " can't match the start of
        // "-RestoreDrive".
        if (position <= text.size() && text.size() - position >= candidate.size() &&
            strncasecmp(text.c_str() + position, candidate.c_str(), candidate.size()) == 0) {
            return name;
        }
    }
    return nullptr;
}

bool CLKOptions::IsPassword(std::size_t index) const {
    // Of a run of such arguments, every second one is the password of the one before it.
    std::size_t run = 0;
    while (run < index && IsPasswordOption(arguments_[index - 1 - run])) ++run;
    // Example with arguments "-RestorePassword", "-RestorePassword", "x". At index 1 the run is 1
    // (odd), so it is the password. At index 2 the run is 2 (even), so "x" is not.
    return run % 2 == 1;
}

bool CLKOptions::IsOptionStart(unsigned position) const {
    const int argument = ArgumentAt(position);
    // A negative index means the position lies in no argument.
    if (argument < 0 || IsPassword(static_cast<std::size_t>(argument))) return false;
    return OptionAt(line_, position) != nullptr;
}

bool CLKOptions::FindUnknownOption(std::string& argument) const {
    for (std::size_t i = 0; i < arguments_.size(); ++i) {
        const std::string& arg = arguments_[i];
        if (arg.empty() || arg[0] != '-' || IsPassword(i)) continue;
        // starts_[i] is where argument i begins in line_, the position IsOptionStart expects.
        if (!IsOptionStart(static_cast<unsigned>(starts_[i]))) {
            argument = arg;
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
    // An option given with an empty value counts as absent here.
    return FindOption(name, value) && !value.empty();
}

bool CLKOptions::GetList(const char* name, std::vector<std::string>& list) const {
    std::string value;
    // The result is ignored: for an absent option the value stays empty and the loop adds nothing.
    FindOption(name, value);
    std::size_t pos = 0;
    // Runs of blanks are skipped, so "D  E" gives "D" and "E".
    while ((pos = value.find_first_not_of(' ', pos)) != std::string::npos) {
        std::size_t end = value.find(' ', pos);
        if (end == std::string::npos) end = value.size();
        list.push_back(value.substr(pos, end - pos));
        pos = end;
    }
    // Words are appended, so a list that was non-empty on entry returns true even when none are
    // added.
    return !list.empty();
}
