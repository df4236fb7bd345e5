/*
 * Maps configuration type names to CFG_type values and back through one name table, and reads BOOL
 * texts by their first character.
 */
#include "CfgType.h"

#include <ostream>

namespace {
const char* const kNames[] = {"STRING", "RO_STRING", "LIST", "INTEGER", "ADDRESS", "TIME", "BOOL"};
constexpr int kNumNames = sizeof kNames / sizeof kNames[0];
}  // namespace

CFG_type CfgTypeFromName(const std::string& name) {
    for (int i = 0; i < kNumNames; ++i) {
        // Table index i holds the name of value i + 1 because the enum starts at 1; for example,
        // "LIST" at index 2 gives 3.
        if (name == kNames[i]) return static_cast<CFG_type>(i + 1);
    }
    return CFG_UNKNOWN;
}

std::ostream& operator<<(std::ostream& os, CFG_type type) {
    if (type >= 1 && type <= kNumNames) return os << kNames[type - 1];
    return os << "<unknown CFG_type>";
}

bool CfgIsTrue(const std::string& text) {
    return !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
}

bool CfgIsFalse(const std::string& text) {
    return !text.empty() && (text[0] == 'F' || text[0] == 'f' || text[0] == 'N' || text[0] == 'n');
}
