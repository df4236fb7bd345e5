// Failures of the multi-destination exporter (message base 190); code 1 is the user's abort.
#pragma once

#include "CComponentException.h"

using CLKMultiExporterException = CComponentException<struct CLKMultiExporterExceptionTag>;
