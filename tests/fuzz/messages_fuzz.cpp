// Arbitrary message texts with a fixed set of typed inserts: formatting must never read past its
// arguments, and a text without percent signs must come back unchanged. The same texts as reasons:
// every line a reason adds below a message begins with a tab.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "messages/CResString.h"
#include "messages/LKReason.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const CResArgs argsSets[] = {{}, {"a%1"}, {"t", -7, 7u}, {1, "%2!d!", "x"}};
    for (const auto& args : argsSets) {
        std::string out;
        bool ok = CResString::ReplaceInserts(text, args, out);
        if (text.find('%') == std::string::npos && (!ok || out != text)) std::abort();
    }
    const std::string message = "M.";
    const std::string shown = LKWithReason(message, text);
    if (shown.compare(0, message.size(), message) != 0) std::abort();
    for (std::size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at + 1)) {
        if (shown[at - 1] != '\r' || at + 1 >= shown.size() || shown[at + 1] != '\t') std::abort();
    }
    return 0;
}
