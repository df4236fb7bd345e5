// Number-to-name tables of the protocol's numeric codes and their lookups.
// The tables are constant data, read-only from any thread. They live in the
// namespace RcEnumNames so that enumeration types of the same names can coexist.
#pragma once

#include <cstdint>
#include <string>

// One row of a table; a table ends with a row whose name is null.
struct EnumNameEntry {
    const char* name;
    int32_t value;
};

// What EnumToString gives for a number that its table lacks.
inline constexpr const char* UnknownEnumValue = "unknown_enum_value";

// 1 when a and b are the same pointer or both non-null and equal byte for byte.
int StrEqual(const char* a, const char* b);
// Name of the first row with this value; null when none (or no table).
const char* EnumToName(const EnumNameEntry* table, int value);
// Value of the first row with this name (exact, case-sensitive); -1 when none.
int NameToEnum(const EnumNameEntry* table, const char* name);
// EnumToName as a string, or "unknown_enum_value".
std::string EnumToString(const EnumNameEntry* table, int value);

namespace RcEnumNames {
extern const EnumNameEntry LookupEventNames[];
extern const EnumNameEntry LookupServiceStates[];
extern const EnumNameEntry LookupItemKinds[];
extern const EnumNameEntry media_src_type[];
extern const EnumNameEntry TrackDBUpdateType[];
extern const EnumNameEntry TrackDBItems[];
extern const EnumNameEntry SelectListKinds[];
}  // namespace RcEnumNames
