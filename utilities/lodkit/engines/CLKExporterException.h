// Failures of the exporter (message base 170); code 1 is the user's abort.
#pragma once

#include "CComponentException.h"

using CLKExporterException = CComponentException<struct CLKExporterExceptionTag>;
