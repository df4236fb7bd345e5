#include "settings/CLKSettings.h"

// Returns the one process-wide instance.
CLKSettings& CLKSettings::Get() {
    // A function-local static, built on first use with the defaults.
    static CLKSettings settings;
    return settings;
}
