/*
 * Packs a major and a minor number into one unsigned value, with the major in the high 16 bits,
 * and compares and prints versions from that packed value.
 */
#include "RcVersion.h"

#include <cstdint>
#include <cstdio>
#include <ostream>

#include "RcText.h"

namespace {
unsigned int compose(int major, int minor) {
    // Major 2 and minor 5 give 2 * 65536 + 5 = 131077.
    return static_cast<unsigned int>(major) * 65536u + static_cast<unsigned int>(minor);
}
}  // namespace

RcVersion::RcVersion(int major, int minor) : value_(compose(major, minor)) {}

RcVersion::RcVersion(const std::string& text) {
    std::string::size_type dot = text.find('.');
    if (dot == std::string::npos) return;
    value_ = compose(rcAtoi(text.substr(0, dot)), rcAtoi(text.substr(dot + 1)));
}

int RcVersion::major() const {
    // The value is cast to signed before the shift, so a negative major stored by compose reads
    // back negative.
    return static_cast<int32_t>(value_) >> 16;
}

int RcVersion::minor() const {
    return static_cast<int>(value_ & 0xFFFFu);
}

bool RcVersion::operator==(const RcVersion& o) const {
    return value_ == o.value_;
}

bool RcVersion::operator<(const RcVersion& o) const {
    // Orders by the high half, then by the low half, comparing both as unsigned.
    unsigned int a = value_ >> 16, b = o.value_ >> 16;
    if (a != b) return a < b;
    return (value_ & 0xFFFFu) < (o.value_ & 0xFFFFu);
}

std::ostream& operator<<(std::ostream& os, const RcVersion& v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02i.%02i", v.major(), v.minor());
    return os << buf;
}
