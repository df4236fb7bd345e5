// Small text helpers shared by the value types and reply parsers: numbers read the way C's atoi
// reads them, and any printable value turned into a string through an in-memory stream.
// Stateless; any thread.
#pragma once

#include <sstream>
#include <string>

// Optional leading blanks and sign, then decimal digits; 0 when there are none. Out-of-range values
// are clamped to the int range instead of being undefined.
int rcAtoi(const std::string& text);

// The text a value's output-stream operator writes.
template <typename T>
std::string toString(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}
