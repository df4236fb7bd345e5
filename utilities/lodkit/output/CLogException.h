// Failures of the log file (message base 160); the text of the last system error is always appended.
#pragma once

#include "CComponentException.h"

using CLogException = CComponentException<struct CLogExceptionTag, SystemText::Always>;
