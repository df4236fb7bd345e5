// Base exception of the player-communications library: a text, an error number and the place that
// raised it. what() is "\nError:\n", the text, "\n" and, for a non-zero error number, the system's
// text for that number.
// Immutable once built; safe to read from any thread.
#pragma once

#include <exception>
#include <string>

namespace orvo {

class DebugException : public std::exception {
  public:
    // `file` must be a string literal or null; it is kept as given.
    DebugException(const std::string& text, int error, const char* file, int line);
    ~DebugException() override;

    const char* what() const noexcept override;

    int error() const { return error_; }
    const char* file() const { return file_; }
    int line() const { return line_; }

  private:
    std::string message_;  // the full what() text, built once
    int error_;            // errno-style number; 0 when none
    const char* file_;     // source file that raised it; free diagnostics
    int line_;             // source line that raised it
};

}  // namespace orvo
