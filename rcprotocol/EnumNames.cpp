// Number-to-name tables of the protocol and their lookups.
#include "EnumNames.h"

#include "PktCodec.h"

namespace RcEnumNames {
// Each table is scanned in order up to its null-name row, so that row must stay last; for a given
// value or name the first matching row wins.
const EnumNameEntry LookupEventNames[] = {
    {"None", 0},
    {"Queued", 1},
    {"Connected", 2},
    {"Dropped", 3},
    {"Disconnected", 4},
    {"Aborted", 5},
    {"Failed", 6},
    {"Finished", 7},
    {"Reset", 8},
    {"SingleTextDone", 9},
    {"SingleCoverArtDone", 10},
    {"SingleTextFailed", 11},
    {"SingleCoverArtFailed", 12},
    {"AllTextFailed", 13},
    {"AllCoverArtFailed", 14},
    {nullptr, 0},
};

const EnumNameEntry LookupServiceStates[] = {
    {"IDLE", 0}, {"CONNECTING", 1}, {"ACTIVE", 2}, {"DISCONNECTING", 3}, {nullptr, 0},
};

const EnumNameEntry LookupItemKinds[] = {
    {"Text", 1},
    {"CoverArt", 2},
    {"Any", 3},
    {nullptr, 0},
};

const EnumNameEntry media_src_type[] = {
    {"NONE", 0},
    {"TRACKDB", 1},
    {"CD", 2},
    {nullptr, 0},
};

// These rows match the TrackDBUpdateType enumeration's numbers 0 to 5, and that type's printer
// takes its names from here.
const EnumNameEntry TrackDBUpdateType[] = {
    {"MEDIA", 0}, {"RECORD", 1}, {"LOOKUP", 2}, {"DELETE", 3}, {"ALTER", 4}, {"RESET", 5}, {nullptr, 0},
};

const EnumNameEntry TrackDBItems[] = {
    {"Audio", 1}, {"Text", 2}, {"CoverArt", 4}, {"Any", 7}, {nullptr, 0},
};

const EnumNameEntry SelectListKinds[] = {
    {"NONE", 0}, {"SPLIST", 1}, {"MEDIA", 2}, {"DPLIST", 3}, {"PRESET", 4}, {nullptr, 0},
};
}  // namespace RcEnumNames

int StrEqual(const char* a, const char* b) {
    // Comparison is handed to the packet codec's tag comparison.
    return PktTagEquals(a, b);
}

const char* EnumToName(const EnumNameEntry* table, int value) {
    if (table == nullptr) return nullptr;
    // A linear search, so lookup cost grows with table length.
    for (const EnumNameEntry* row = table; row->name != nullptr; ++row)
        if (row->value == value) return row->name;
    return nullptr;
}

int NameToEnum(const EnumNameEntry* table, const char* name) {
    if (table == nullptr || name == nullptr) return -1;
    for (const EnumNameEntry* row = table; row->name != nullptr; ++row)
        if (StrEqual(row->name, name)) return row->value;
    return -1;
}

std::string EnumToString(const EnumNameEntry* table, int value) {
    const char* name = EnumToName(table, value);
    return name != nullptr ? name : UnknownEnumValue;
}
