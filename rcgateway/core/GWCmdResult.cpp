/*
 * Formats a command result as text; any code other than OK or WARNING is written as ERROR.
 */
#include "GWCmdResult.h"

#include <ostream>

std::string GWCmdResult::toString() const {
    if (code == OK) return "<OK>";
    std::string prefix = code == WARNING ? "<WARNING> " : "<ERROR> ";
    return prefix + std::to_string(num) + " " + message;
}

std::ostream& operator<<(std::ostream& os, const GWCmdResult& r) {
    return os << r.toString();
}
