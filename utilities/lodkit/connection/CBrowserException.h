// Failures of the music-library browser (message base 30).
#pragma once

#include "CComponentException.h"

using CBrowserException = CComponentException<struct CBrowserExceptionTag>;
