// Failures of a local media file (message base 3); the system text is appended when asked.
#pragma once

#include "messages/CComponentException.h"

using CFileMediaException = CComponentException<struct CFileMediaExceptionTag, SystemText::OnRequest>;
