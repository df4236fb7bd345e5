// Arbitrary bytes through the Windows-1252 <-> UTF-8 conversion: Windows-1252 text survives the
// round trip unchanged, and whatever UTF-8 (valid or not) converts without fault and then
// stays stable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (platform::Utf8ToCp1252(platform::Cp1252ToUtf8(bytes)) != bytes) std::abort();
    std::string cp1252 = platform::Utf8ToCp1252(bytes);
    if (cp1252.size() > bytes.size()) std::abort();
    if (platform::Utf8ToCp1252(platform::Cp1252ToUtf8(cp1252)) != cp1252) std::abort();
    return 0;
}
