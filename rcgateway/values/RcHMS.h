// RcHMS: a duration in whole seconds plus microseconds, parsed from the protocol's "h:m:s" text and
// printed as "[h:]mm:ss.mmm" in log lines and reply fields.
// A plain value; external synchronisation required for non-const use.
#pragma once

#include <iosfwd>
#include <string>

class RcHMS {
  public:
    RcHMS() = default;
    explicit RcHMS(unsigned int seconds) : seconds_(seconds) {}
    // Parses "h:m:s" (each part read as atoi reads it); a text with fewer than two ':' gives 0 seconds.
    RcHMS(const std::string& text, unsigned int microseconds);
    virtual ~RcHMS() = default;
    RcHMS(const RcHMS&) = default;
    RcHMS& operator=(const RcHMS&) = default;

    unsigned int hours() const { return seconds_ / 3600u; }
    unsigned int minutes() const { return seconds_ / 60u % 60u; }
    unsigned int secs() const { return seconds_ % 60u; }
    unsigned int totalSeconds() const { return seconds_; }
    unsigned int microseconds() const { return microseconds_; }

    // Writes "h:" when the hours are not 0, then "mm:ss.mmm".
    void print(std::ostream& os) const;

  private:
    unsigned int seconds_ = 0;       // whole seconds
    unsigned int microseconds_ = 0;  // the part below one second
};

std::ostream& operator<<(std::ostream& os, const RcHMS& hms);
