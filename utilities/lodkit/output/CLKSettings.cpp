/*
 * Gives the single process-wide settings object, built on first use.
 */
#include "output/CLKSettings.h"

CLKSettings& CLKSettings::Get() {
    static CLKSettings settings;
    return settings;
}
