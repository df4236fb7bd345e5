/*
 * Parses a duration from h:m:s text, split at the first and last ':', into total seconds. It
 * prints that duration with the hours field dropped when zero and with milliseconds taken from the
 * microsecond part.
 */
#include "RcHMS.h"

#include <cstdio>
#include <ostream>

#include "RcText.h"

RcHMS::RcHMS(const std::string& text, unsigned int microseconds) : microseconds_(microseconds) {
    std::string::size_type first = text.find(':');
    std::string::size_type last = text.rfind(':');
    if (first == std::string::npos || first >= last) return;
    unsigned int h = static_cast<unsigned int>(rcAtoi(text.substr(0, first)));
    unsigned int m = static_cast<unsigned int>(rcAtoi(text.substr(first + 1, last - first - 1)));
    unsigned int s = static_cast<unsigned int>(rcAtoi(text.substr(last + 1)));
    // "1:02:03" gives (1 * 60 + 2) * 60 + 3 = 3723 seconds.
    seconds_ = (h * 60u + m) * 60u + s;
}

void RcHMS::print(std::ostream& os) const {
    char buf[64];
    if (hours() != 0) os << hours() << ":";
    // Microseconds are shown to the millisecond by truncation: 123456 prints as .123.
    std::snprintf(buf, sizeof buf, "%02u:%02u.%03u", minutes(), secs(), microseconds_ / 1000u);
    os << buf;
}

std::ostream& operator<<(std::ostream& os, const RcHMS& hms) {
    hms.print(os);
    return os;
}
