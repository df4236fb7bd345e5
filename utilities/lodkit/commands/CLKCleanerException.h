// The Clean command's abort (message base 130, code 1 only).
#pragma once

#include "CComponentException.h"

using CLKCleanerException = CComponentException<struct CLKCleanerExceptionTag>;
