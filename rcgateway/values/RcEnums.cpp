/*
 * Prints each enumeration by name, either from a dense array indexed from a fixed first value or
 * from a name/value table searched for the value. Both ways write nothing for an unknown value;
 * the two TrackDB printers instead go through EnumToString and write the unknown marker. The
 * select-by names are parsed and looked up in both directions from one shared array.
 */
#include "RcEnums.h"

#include <ostream>

#include "EnumNames.h"

namespace {
// Writes names[v - first] when v lies in [first, first + count); nothing otherwise.
std::ostream& printDense(std::ostream& os, int v, int first, const char* const* names, int count) {
    // The bound check keeps out-of-range values from indexing outside the array: with first 1 and
    // count 8, PowerMode 0 or 9 prints nothing.
    if (v >= first && v < first + count) os << names[v - first];
    return os;
}

// Used where values are sparse bit flags or have their own protocol table; a value missing from
// the table writes nothing.
std::ostream& printNamed(std::ostream& os, const EnumNameEntry* table, int v) {
    if (const char* name = EnumToName(table, v)) os << name;
    return os;
}

// N comes from the array's own length, so adding a name to an array widens the printable range
// without a separate count.
template <int N>
std::ostream& dense(std::ostream& os, int v, int first, const char* const (&names)[N]) {
    return printDense(os, v, first, names, N);
}

// Shared by the SelectBy printer, parseSelectBy and selectByName, so its order must stay ID, NUM,
// SKIP to match the values 1 to 3.
const char* const kSelectBy[] = {"ID", "NUM", "SKIP"};
}  // namespace

std::ostream& operator<<(std::ostream& os, PowerMode v) {
    static const char* const n[] = {"RUN",     "STANDBY", "UNKNOWN",  "SLEEP",
                                    "UPGRADE", "RESTART", "SHUTDOWN", "DROWSY"};
    // The first value is 1 because PM_RUN is 1: PM_SLEEP (4) prints n[3], "SLEEP".
    return dense(os, v, 1, n);
}

std::ostream& operator<<(std::ostream& os, LQState v) {
    static const char* const n[] = {"LQ_done", "LQ_queue", "LQ_active"};
    return dense(os, v, 0, n);
}

std::ostream& operator<<(std::ostream& os, OnlineState v) {
    static const char* const n[] = {"RCGW_ONLINE_UNKNOWN", "RCGW_ONLINE_YES", "RCGW_ONLINE_NO",
                                    "RCGW_ONLINE_CONNECTING", "RCGW_ONLINE_DISCONNECTING"};
    // OnlineState starts at 1, so RCGW_ONLINE_NO (3) prints n[2].
    return dense(os, v, 1, n);
}

std::ostream& operator<<(std::ostream& os, PlayState v) {
    static const char* const n[] = {"PRS_Unset", "PRS_Stopped", "PRS_Going", "PRS_Paused",
                                    "PRS_StoppedAtEnd"};
    return dense(os, v, 1, n);
}

std::ostream& operator<<(std::ostream& os, RewindMode v) {
    static const char* const n[] = {"RCGW_NO_REWIND", "RCGW_REWIND_ON_PLAY", "RCGW_REWIND_IMMED"};
    return dense(os, v, 0, n);
}

std::ostream& operator<<(std::ostream& os, CDMediaType v) {
    static const char* const n[] = {"CD_NONE", "CD_AUDIO", "CD_OTHER", "CD_PENDING"};
    return dense(os, v, 0, n);
}

std::ostream& operator<<(std::ostream& os, CDDriveState v) {
    static const char* const n[] = {"CD_IDLE", "CD_PLAYING", "CD_STOPPED", "CD_RECORDING"};
    return dense(os, v, 0, n);
}

std::ostream& operator<<(std::ostream& os, BCIState v) {
    static const char* const n[] = {"BCI_Ready", "BCI_NeedSynch", "BCI_Pending"};
    return dense(os, v, 0, n);
}

std::ostream& operator<<(std::ostream& os, BCIResult v) {
    static const char* const n[] = {"BCI_OK", "BCI_NotFound", "BCI_Error", "BCI_ListFull"};
    return dense(os, v, 0, n);
}

std::ostream& operator<<(std::ostream& os, BCIOp v) {
    static const char* const n[] = {"BCI_FWD",        "BCI_BWD",        "BCI_SETFIRST", "BCI_SETLAST",
                                    "BCI_NEXTLETTER", "BCI_PREVLETTER", "BCI_JUMPNUM",  "BCI_JUMPCHAR",
                                    "BCI_RESYNCH",    "BCI_PLAY",       "BCI_DELETE"};
    // Eleven names counted from 1, so BCI_DELETE (11) is the last printable value.
    return dense(os, v, 1, n);
}

std::ostream& operator<<(std::ostream& os, BCIMatch v) {
    static const char* const n[] = {"BCI_MATCHEXACT", "BCI_MATCHNEXT", "BCI_MATCHPREV"};
    return dense(os, v, 0, n);
}

std::ostream& operator<<(std::ostream& os, ListType v) {
    // ListType values are single bits, so this table is searched rather than indexed; a combined
    // mask such as 3 (MEDIA and ARTIST) matches no row and prints nothing.
    static const EnumNameEntry table[] = {{"UNKNOWN", 0},     {"MEDIA", 1},        {"ARTIST", 2},
                                          {"GENRE", 4},       {"PLAYLIST", 8},     {"ARTISTMEDIA", 16},
                                          {"GENREMEDIA", 32}, {"ALBUMTRACKS", 64}, {"PLTRACKS", 128},
                                          {"PRESET", 256},    {nullptr, 0}};
    return printNamed(os, table, v);
}

std::ostream& operator<<(std::ostream& os, TrackDBUpdateType v) {
    // Unlike most printers here, a value missing from the table writes "unknown_enum_value".
    return os << EnumToString(RcEnumNames::TrackDBUpdateType, v);
}

std::ostream& operator<<(std::ostream& os, TrackDBItems v) {
    return os << EnumToString(RcEnumNames::TrackDBItems, v);
}

std::ostream& operator<<(std::ostream& os, ValueChange v) {
    static const char* const n[] = {"No change", "Set to val", "Change rel"};
    return dense(os, v, 0, n);
}

std::ostream& operator<<(std::ostream& os, media_src_type v) {
    return printNamed(os, RcEnumNames::media_src_type, v);
}

std::ostream& operator<<(std::ostream& os, SelectListKinds v) {
    return printNamed(os, RcEnumNames::SelectListKinds, v);
}

std::ostream& operator<<(std::ostream& os, SelectBy v) {
    return dense(os, v, 1, kSelectBy);
}

bool parseSelectBy(const std::string& text, int& value) {
    // The comparison is exact and case-sensitive, so "id" is rejected; the bound 3 must match the
    // length of kSelectBy.
    for (int i = 0; i < 3; ++i) {
        if (text == kSelectBy[i]) {
            value = i + 1;
            return true;
        }
    }
    return false;
}

bool selectByName(int value, std::string& name) {
    // The range check guards the index value - 1: 3 reads kSelectBy[2], "SKIP".
    if (value < 1 || value > 3) return false;
    name = kSelectBy[value - 1];
    return true;
}
