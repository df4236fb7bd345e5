// Failures of the importer (message base 74); code 1 is the user's abort, code 5 a lack of space.
#pragma once

#include "CComponentException.h"

using CLKImporterException = CComponentException<struct CLKImporterExceptionTag>;
