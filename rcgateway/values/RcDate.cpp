/*
 * Parses a date from year-month-day text split at the first and last '-', and formats it back with
 * zero-padded fields.
 */
#include "RcDate.h"

#include <cstdio>
#include <ostream>

#include "RcText.h"

RcDate::RcDate(const std::string& text) {
    std::string::size_type first = text.find('-');
    std::string::size_type last = text.rfind('-');
    // Needs two separate dashes: "7-8" leaves 0, 0, 0, while "1-2-3-4" gives month atoi("2-3") = 2
    // and day 4.
    if (first == std::string::npos || first >= last) return;
    year_ = rcAtoi(text.substr(0, first));
    month_ = rcAtoi(text.substr(first + 1, last - first - 1));
    day_ = rcAtoi(text.substr(last + 1));
}

std::string RcDate::toString() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04i-%02i-%02i", year_, month_, day_);
    return buf;
}

std::ostream& operator<<(std::ostream& os, const RcDate& date) {
    return os << date.toString();
}
