// RcVersion: a server software version, major * 65536 + minor, parsed from "major.minor" and
// printed "%02i.%02i" (so 1.3 prints as 01.03). The sub-gateways compare it to choose command forms.
// A plain value; external synchronisation required for non-const use.
#pragma once

#include <iosfwd>
#include <string>

// glibc's <sys/sysmacros.h> defines function-like major() and minor() macros.
#ifdef major
#undef major
#endif
#ifdef minor
#undef minor
#endif

class RcVersion {
  public:
    RcVersion() = default;
    RcVersion(int major, int minor);
    // "major.minor" read as atoi reads each part; a minor of 65536 or more carries into the major.
    // A text without '.' gives 0.
    explicit RcVersion(const std::string& text);

    int major() const;  // the value shifted right 16 bits, as a signed number
    int minor() const;  // the low 16 bits
    unsigned int value() const { return value_; }

    bool operator==(const RcVersion& o) const;
    bool operator!=(const RcVersion& o) const { return !(*this == o); }
    bool operator<(const RcVersion& o) const;
    bool operator>(const RcVersion& o) const { return o < *this; }

  private:
    unsigned int value_ = 0;
};

std::ostream& operator<<(std::ostream& os, const RcVersion& v);
