// Failures of the multi-destination exporter (message base 190); code 1 is the user's abort.
#pragma once

#include "messages/CComponentException.h"

// The codes of the multi-destination exporter's failures.
struct CLKMultiExporterCodes {
    static constexpr int kAborted = 1;        // the user's abort
    static constexpr int kNoneConnected = 2;  // no destination could be connected or is left
};

using CLKMultiExporterException = CComponentException<struct CLKMultiExporterExceptionTag, SystemText::Never,
                                                      CLKMultiExporterCodes::kAborted>;
