// The outcome of a platform call: success, or the system error number captured at the failing
// call together with its text. The text is taken when the Status is made, so later calls cannot
// change it. Immutable once made; safe to copy between threads.
#pragma once

#include <string>

namespace platform {

class Status {
  public:
    // Success.
    Status() = default;
    // A failure with system error number err (an errno value) and the given text.
    Status(int err, std::string text) : error_(err), text_(std::move(text)) {}

    // A failure with err and the system's text for it. REQUIRES: err != 0.
    static Status FromError(int err);
    // A failure from the current errno, read at once.
    static Status LastError();

    bool ok() const { return error_ == 0; }
    explicit operator bool() const { return ok(); }
    // The system error number; 0 on success.
    int error() const { return error_; }
    // What went wrong, in the system's words (or ours for failures the system does not name).
    const std::string& text() const { return text_; }

  private:
    int error_ = 0;
    std::string text_;
};

// The system's text for error number err (strerror).
std::string ErrorText(int err);

}  // namespace platform
