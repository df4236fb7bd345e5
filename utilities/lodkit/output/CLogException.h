// Failures of the log file (message base 160); the text of the system error is always appended:
// the one the platform captured at the failing call, which names the variable of an unmapped drive.
#pragma once

#include "messages/CComponentException.h"

using CLogException = CComponentException<struct CLogExceptionTag, SystemText::OnRequest>;
