/*
 * Parses with strtol in base 10, then clamps the long result to the int range.
 */
#include "RcText.h"

#include <climits>
#include <cstdlib>

int rcAtoi(const std::string& text) {
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}
