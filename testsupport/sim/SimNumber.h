// The one reader of unsigned decimals of the simulated server: its requests' numbers, its stored
// library's, its fault rules' and its command line's.
#pragma once

#include <cstdint>
#include <string>

namespace orvosim {

// A decimal of one to ten digits that fits 32 bits; false, with out untouched, for anything else.
bool parseDecimal(const std::string& text, uint32_t* out);

}  // namespace orvosim
