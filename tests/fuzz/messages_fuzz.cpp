// Arbitrary message texts with a fixed set of typed inserts: formatting must never read past its
// arguments, and a text without percent signs must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "messages/CResString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const CResArgs argsSets[] = {{}, {"a%1"}, {"t", -7, 7u}, {1, "%2!d!", "x"}};
    for (const auto& args : argsSets) {
        std::string out;
        bool ok = CResString::ReplaceInserts(text, args, out);
        if (text.find('%') == std::string::npos && (!ok || out != text)) std::abort();
    }
    return 0;
}
