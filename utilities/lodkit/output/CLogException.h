// Failures of the log file (message base 160); the text of the system error is always appended:
// the one the platform captured at the failing call, which names the variable of an unmapped drive.
#pragma once

#include "messages/CComponentException.h"

// The codes of the log file's failures.
struct CLogCodes {
    static constexpr int kOpenFailed = 1;   // the file could not be made
    static constexpr int kWriteFailed = 2;  // a line could not be written, or flushed
    static constexpr int kLinesLost = 3;    // not thrown: the run's closing count of lines lost
};

using CLogException = CComponentException<struct CLogExceptionTag, SystemText::OnRequest>;
