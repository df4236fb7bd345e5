// Failures of file encryption (message base 300); code 13 is the user's abort; the system text is appended
// when asked.
#pragma once

#include "CComponentException.h"

using COrvoEncryptException = CComponentException<struct COrvoEncryptExceptionTag, SystemText::OnRequest>;
