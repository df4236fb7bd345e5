// Failures of the importer (message base 74); code 1 is the user's abort, code 5 a lack of space.
#pragma once

#include "messages/CComponentException.h"

// The codes of the importer that its callers tell apart.
struct CLKImporterCodes {
    static constexpr int kAborted = 1;  // the user's abort
    static constexpr int kNoSpace = 5;  // the media path's drive lacks room for the album
};

using CLKImporterException =
    CComponentException<struct CLKImporterExceptionTag, SystemText::Never, CLKImporterCodes::kAborted>;
