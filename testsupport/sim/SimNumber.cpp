/*
 * Reads unsigned 32-bit decimals from strict digit strings.
 */
#include "SimNumber.h"

namespace orvosim {

bool parseDecimal(const std::string& text, uint32_t* out) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    uint64_t v = 0;
    for (char c : text) v = v * 10 + static_cast<uint64_t>(c - '0');
    // Ten digits cannot overflow 64 bits, so 4294967296 is rejected here.
    if (v > 0xFFFFFFFFull) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace orvosim
