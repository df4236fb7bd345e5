// The exception every socket failure is thrown as. Adds nothing to DebugException; it exists so that
// callers can tell socket failures from protocol failures. Immutable; safe to read from any thread.
#pragma once

#include <cerrno>

#include "DebugException.h"

namespace orvo {

class SocketError : public DebugException {
  public:
    SocketError(int error, const char* text, const char* file, int line)
        : DebugException(text, error, file, line) {}
};

// Error number given to the library's own time-outs (a wait that saw nothing ready).
constexpr int kTimedOutError = ETIMEDOUT;
// Error number of a bad argument or a refused field ("range", "string too big", ...).
constexpr int kBadArgumentError = EINVAL;
// Error number given when the peer has closed the connection during a read.
constexpr int kConnectionClosedError = ECONNRESET;
// Error number of a wait ended because the transfer was aborted.
constexpr int kAbortedError = ECANCELED;
// Error number of an operation this kind of socket does not support.
constexpr int kUnsupportedError = -1;

}  // namespace orvo
