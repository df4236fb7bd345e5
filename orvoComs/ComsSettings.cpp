/*
 * Gives the library one process-wide settings object, built on first use.
 */
#include "ComsSettings.h"

namespace orvo {

ComsSettings& comsSettings() {
    static ComsSettings settings;
    return settings;
}

}  // namespace orvo
