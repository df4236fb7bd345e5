// Failures of the multi-destination exporter (message base 190); code 1 is the user's abort.
#pragma once

#include "messages/CComponentException.h"

// The codes of the multi-destination exporter that its callers tell apart.
struct CLKMultiExporterCodes {
    static constexpr int kAborted = 1;  // the user's abort
};

using CLKMultiExporterException = CComponentException<struct CLKMultiExporterExceptionTag, SystemText::Never,
                                                      CLKMultiExporterCodes::kAborted>;
