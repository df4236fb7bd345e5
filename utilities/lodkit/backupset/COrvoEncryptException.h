// Failures of file encryption (message base 300); code 13 is the user's abort; the system text is appended
// when asked.
#pragma once

#include "messages/CComponentException.h"

// The codes of file encryption's failures.
struct COrvoEncryptCodes {
    static constexpr int kInitialise = 1;  // the provider could not be had
    static constexpr int kOpenSource = 2;
    static constexpr int kCreateDestination = 3;
    static constexpr int kUserKey = 4;  // the key-exchange key
    static constexpr int kExportSize = 5;
    static constexpr int kExport = 6;
    static constexpr int kWriteKey = 7;
    static constexpr int kRead = 8;
    static constexpr int kEncrypt = 9;
    static constexpr int kDecrypt = 10;
    static constexpr int kWrite = 11;
    static constexpr int kImport = 12;
    static constexpr int kAborted = 13;  // the user's abort
    static constexpr int kPosition = 14;
    static constexpr int kBadFile = 15;  // a file that is not open
    static constexpr int kSize = 16;
};

using COrvoEncryptException =
    CComponentException<struct COrvoEncryptExceptionTag, SystemText::OnRequest, COrvoEncryptCodes::kAborted>;
