// The remote-control library's one logger: enabled messages go to standard error
// with a local timestamp and the level's name. Every level is off at creation.
// One process-wide instance (ACE_Singleton); thread-safe: one line is written
// under a lock, so lines of different threads never interleave.
#pragma once

#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>
#include <ace/Token.h>

#include <cstdarg>
#include <iosfwd>
#include <string>

// Log levels (the number is what callers pass to GWLogMsg).
enum GWLogLevel : int {
    GWL_SockPkt = 0,  // packets to and from the server
    GWL_Debug = 1,
    GWL_Info = 2,
    GWL_Warn = 3,
};

class GWLog {
  public:
    static constexpr int kNumLevels = 4;
    // Room for one formatted message, terminator included.
    static constexpr int kMessageSize = 2048;

    GWLog();
    GWLog(const GWLog&) = delete;
    GWLog& operator=(const GWLog&) = delete;

    void Write(int level, const char* format, va_list args);
    // "none", "all", or any of the letters w, i, d, t; always true.
    bool SetOptions(const std::string& options);
    void PrintOptions();
    // Local time as "<yyyy/mm/dd hh:mm:ss.mmm>".
    std::string Timestamp();

    // For tests: where lines go (null suppresses output); standard error by default.
    // REQUIRES: *out outlives its use by this logger.
    void SetOutput(std::ostream* out) { output_ = out; }
    bool IsEnabled(int level) const;

  private:
    std::ostream* output_;
    bool enabled_[kNumLevels];
    const char* names_[kNumLevels];
    ACE_Token lock_;
};

typedef ACE_Singleton<GWLog, ACE_Recursive_Thread_Mutex> GWLogSingleton;

// Logs one message through the process-wide logger. Outside text must be passed
// as a "%s" argument, never as the format.
void GWLogMsg(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
