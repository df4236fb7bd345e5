// CFG_type: the type of a configuration item, with its name table and the helpers for BOOL values.
// Stateless; any thread.
#pragma once

#include <iosfwd>
#include <string>

enum CFG_type : int {
    CFG_STRING = 1,
    CFG_RO_STRING = 2,
    CFG_LIST = 3,
    CFG_INTEGER = 4,
    CFG_ADDRESS = 5,
    CFG_TIME = 6,
    CFG_BOOL = 7,
    CFG_UNKNOWN = 8,  // the type of any other name
};

// The type named name (exact, case-sensitive); CFG_UNKNOWN for any other name.
CFG_type CfgTypeFromName(const std::string& name);
// CfgTypePrint: the type's name; "<unknown CFG_type>" for 8 or any other value.
std::ostream& operator<<(std::ostream& os, CFG_type type);
// A non-empty text beginning with 'T', 't', 'Y' or 'y'.
bool CfgIsTrue(const std::string& text);
// A non-empty text beginning with 'F', 'f', 'N' or 'n'.
bool CfgIsFalse(const std::string& text);
