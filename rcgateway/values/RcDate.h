// RcDate: a calendar date parsed from the protocol's "year-month-day" text and printed "%04i-%02i-%02i".
// A plain value; external synchronisation required for non-const use.
#pragma once

#include <iosfwd>
#include <string>

class RcDate {
  public:
    RcDate() = default;
    // Parses "y-m-d" (each part read as atoi reads it); a text with fewer than two '-' gives 0, 0, 0.
    explicit RcDate(const std::string& text);
    virtual ~RcDate() = default;
    RcDate(const RcDate&) = default;
    RcDate& operator=(const RcDate&) = default;

    int year() const { return year_; }
    int month() const { return month_; }
    int day() const { return day_; }
    // The printed form as a string.
    std::string toString() const;

  private:
    int year_ = 0;
    int month_ = 0;
    int day_ = 0;
};

std::ostream& operator<<(std::ostream& os, const RcDate& date);
