// Failures of the CD recorder. Its message base is never set, so its texts stay empty.
#pragma once

#include "CComponentException.h"

using CCDRecorderException = CComponentException<struct CCDRecorderExceptionTag>;
