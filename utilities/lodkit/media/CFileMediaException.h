// Failures of a local media file (message base 3); the system text is appended when asked.
#pragma once

#include "messages/CComponentException.h"

// The codes of a local media file's failures.
struct CFileMediaCodes {
    static constexpr int kNoNameForSize = 1;    // a size asked of media without a file name
    static constexpr int kNoNameForDelete = 2;  // a delete asked of media without a file name
    static constexpr int kSizeAccess = 3;       // the file could not be opened to measure it
    static constexpr int kSizeRead = 4;         // its size could not be read
    static constexpr int kDeleteFailed = 5;     // the file could not be deleted
    static constexpr int kTooLong = 6;          // the path would pass the length limit
    static constexpr int kFolderFailed = 7;     // a folder for the media could not be made
};

using CFileMediaException = CComponentException<struct CFileMediaExceptionTag, SystemText::OnRequest>;
