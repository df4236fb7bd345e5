// Failures of file encryption (message base 300); code 13 is the user's abort; the system text is appended
// when asked.
#pragma once

#include "messages/CComponentException.h"

// The codes of file encryption that its callers tell apart.
struct COrvoEncryptCodes {
    static constexpr int kAborted = 13;  // the user's abort
};

using COrvoEncryptException =
    CComponentException<struct COrvoEncryptExceptionTag, SystemText::OnRequest, COrvoEncryptCodes::kAborted>;
