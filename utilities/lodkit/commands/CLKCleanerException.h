// The Clean command's abort (message base 130, code 1 only).
#pragma once

#include "messages/CComponentException.h"

// The codes of the Clean command's failures.
struct CLKCleanerCodes {
    static constexpr int kAborted = 1;  // the user's abort
};

using CLKCleanerException =
    CComponentException<struct CLKCleanerExceptionTag, SystemText::Never, CLKCleanerCodes::kAborted>;
