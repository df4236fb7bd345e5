// Failures of the CD recorder. Its message base is never set, so its texts stay empty.
#pragma once

#include "messages/CComponentException.h"

// The codes of the CD recorder's failures.
struct CCDRecorderCodes {
    static constexpr int kStartFailed = 1;  // the recording could not be started
    static constexpr int kStateFailed = 2;  // the drive's state could not be read
};

using CCDRecorderException = CComponentException<struct CCDRecorderExceptionTag>;
