// The settings of every wait live in settings/CLKSettings.h; this name stays only for the
// benchmarks that still include it by their old home.
#pragma once

#include "settings/CLKSettings.h"
