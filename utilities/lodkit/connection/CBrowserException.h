// Failures of the music-library browser (message base 30).
#pragma once

#include "messages/CComponentException.h"

using CBrowserException = CComponentException<struct CBrowserExceptionTag>;
