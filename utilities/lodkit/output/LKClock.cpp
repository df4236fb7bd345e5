/*
 * Gives the local time now, broken down through the reentrant localtime_r.
 */
#include "output/LKClock.h"

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}
