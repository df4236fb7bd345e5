// Failures of the exporter (message base 170); code 1 is the user's abort.
#pragma once

#include "messages/CComponentException.h"

// The codes of the exporter's failures.
struct CLKExporterCodes {
    static constexpr int kAborted = 1;  // the user's abort
    static constexpr int kConnectFailed = 2;
    static constexpr int kExportFailed = 3;
};

using CLKExporterException =
    CComponentException<struct CLKExporterExceptionTag, SystemText::Never, CLKExporterCodes::kAborted>;
