// Failures of the CD recorder. Its message base is never set, so its texts stay empty.
#pragma once

#include "messages/CComponentException.h"

using CCDRecorderException = CComponentException<struct CCDRecorderExceptionTag>;
