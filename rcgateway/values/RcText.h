// Small text helpers shared by the value types and reply parsers: numbers the server writes, read
// the way C's atoi reads them, and any printable value turned into a string through an in-memory
// stream. Stateless; any thread.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

// The one reader of server numbers: optional leading blanks and sign, then decimal digits (0 when
// there are none); whatever follows is ignored. Two views of the number read:
// rcAtoi: an int; values beyond the int range are clamped to it.
int rcAtoi(const std::string& text);
// rcAtoU32: a u32, for ids and counts the server writes as 32-bit numbers: 0 to 4294967295 kept
// whole, a negative number as the bits of atoi's int (-1 is 4294967295), larger numbers clamped to
// 4294967295. For every text whose number fits an int, rcAtoU32 equals rcAtoi as a u32.
uint32_t rcAtoU32(const std::string& text);

// The text a value's output-stream operator writes.
template <typename T>
std::string toString(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}
