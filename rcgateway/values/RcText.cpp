#include "RcText.h"

#include <climits>

namespace {

// The number at the start of text as atoi finds it, clamped to +-2^62 (far beyond every view).
int64_t readNumber(const std::string& text) {
    constexpr int64_t kLimit = int64_t(1) << 62;
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value >= kLimit / 10 ? kLimit : value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

}  // namespace

int rcAtoi(const std::string& text) {
    int64_t v = readNumber(text);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

uint32_t rcAtoU32(const std::string& text) {
    int64_t v = readNumber(text);
    if (v > int64_t(UINT32_MAX)) return UINT32_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<uint32_t>(v);
}
