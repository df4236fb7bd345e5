// The library's trace hook, called at its diagnostic points with a mask, a level and a printf-style
// format. It prints nothing in this program.
// Stateless; safe from any thread.
#pragma once

#include <cstdint>

namespace orvo {

// Mask of the library's protocol trace points.
constexpr uint32_t kTraceProtocol = 0x8000;

inline void trace(uint32_t /*mask*/, int /*level*/, const char* /*format*/, ...) {}

}  // namespace orvo
