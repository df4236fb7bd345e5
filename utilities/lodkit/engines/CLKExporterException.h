// Failures of the exporter (message base 170); code 1 is the user's abort.
#pragma once

#include "messages/CComponentException.h"

// The codes of the exporter that its callers tell apart.
struct CLKExporterCodes {
    static constexpr int kAborted = 1;  // the user's abort
};

using CLKExporterException =
    CComponentException<struct CLKExporterExceptionTag, SystemText::Never, CLKExporterCodes::kAborted>;
