// A fixed local time for the log tests: Tuesday 15 December 2026, 09:05:07.
#pragma once

#include <ctime>

inline std::tm FixedTime() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 15;
    t.tm_wday = 2;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

inline constexpr const char* kFixedLogName = "Log for Tue 15 Dec 09_05_07 2026.txt";
inline constexpr const char* kFixedPrefix = "12/15/26 09:05:07 : ";
