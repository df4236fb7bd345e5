// The library log: a disabled level costs one check; formatting outside the lock, one line under it.
#include "GWLog.h"

#include <ace/OS_NS_sys_time.h>
#include <ace/OS_NS_time.h>

#include <cstdio>
#include <iostream>

// Output starts at standard error with every level off; names_ follows the GWLogLevel order, so
// names_[level] labels each line.
GWLog::GWLog()
    : output_(&std::cerr), enabled_{false, false, false, false}, names_{"SockPkt", "Debug", "Info", "Warn"} {}

// A level outside 0 to 3, such as -1 or 4, counts as disabled instead of indexing past enabled_.
bool GWLog::IsEnabled(int level) const {
    return level >= 0 && level < kNumLevels && enabled_[level];
}

void GWLog::Write(int level, const char* format, va_list args) {
    if (!IsEnabled(level) || output_ == nullptr) return;  // nothing formatted, no lock taken
    char message[kMessageSize];
    // vsnprintf returns the length it would have needed, so a result of kMessageSize or more means
    // the text was cut to 2047 bytes.
    int n = std::vsnprintf(message, sizeof message, format, args);
    if (n < 0 || n >= kMessageSize) {
        message[kMessageSize - 1] = '\0';
        // A negative result is an encoding failure, so the message is emptied; the truncation
        // notice itself is written before the lock is taken.
        if (n < 0) message[0] = '\0';
        if (output_ != nullptr) *output_ << "truncated log message..\n";
    }
    // Only the timestamp and the write are under the token, so formatting by many threads runs in
    // parallel.
    ACE_GUARD(ACE_Token, guard, lock_);
    *output_ << Timestamp() << "[" << names_[level] << "] " << message << std::endl;
}

bool GWLog::SetOptions(const std::string& options) {
    // "none" and "all" set every level; any other text only turns levels on, so levels enabled
    // earlier stay on and letters other than t, d, i, w are ignored.
    if (options == "none" || options == "all") {
        for (bool& on : enabled_) on = options == "all";
        return true;
    }
    const char letters[kNumLevels] = {'t', 'd', 'i', 'w'};  // by level
    for (int level = 0; level < kNumLevels; ++level)
        if (options.find(letters[level]) != std::string::npos) enabled_[level] = true;
    return true;
}

void GWLog::PrintOptions() {
    std::cerr << "      \t   all  -  all log options\n"
              << "      \t   none -  no  logging\n"
              << "             \t   one or more of [widt]\n"
              << "      \t   w    -  warning messages\n"
              << "      \t   i    -  info messages\n"
              << "      \t   d    -  debugging messages\n"
              << "      \t   t    -  packets to/from tunehost\n";
}

std::string GWLog::Timestamp() {
    ACE_Time_Value now = ACE_OS::gettimeofday();
    time_t secs = now.sec();
    struct tm local;
    ACE_OS::localtime_r(&secs, &local);
    char text[128];
    // Milliseconds come from the microsecond part, so 123456 microseconds prints as ".123"; the
    // year and month are shifted from tm's 1900-based and 0-based fields.
    std::snprintf(text, sizeof text, "<%04ld/%02ld/%02ld %02ld:%02ld:%02ld.%03ld>",
                  static_cast<long>(local.tm_year + 1900), static_cast<long>(local.tm_mon + 1),
                  static_cast<long>(local.tm_mday), static_cast<long>(local.tm_hour),
                  static_cast<long>(local.tm_min), static_cast<long>(local.tm_sec),
                  static_cast<long>(now.usec() / 1000));
    return text;
}

void GWLogMsg(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The argument list is consumed once, by the vsnprintf in Write.
    GWLogSingleton::instance()->Write(level, format, args);
    va_end(args);
}
