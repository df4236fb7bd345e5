// The content of one track-database UPDATE notification: what happened (an album or
// track added, recorded, looked up, deleted, altered, or the database reset), to
// which album and track, and which kinds of item changed. A plain value type.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

// The mode of a track-database update (the notification's INFO).
enum TrackDBUpdateTypeValue : int {
    TDB_MEDIA = 0,
    TDB_RECORD = 1,
    TDB_LOOKUP = 2,
    TDB_DELETE = 3,
    TDB_ALTER = 4,
    TDB_RESET = 5,
};

// Bits of the changed item kinds, named on the wire "Audio", "Text", "CoverArt", "Any".
enum TrackDBItem : int {
    TDBI_Audio = 1,
    TDBI_Text = 2,
    TDBI_CoverArt = 4,
    TDBI_Any = 7,
};

struct TrackDBUpdate {
    int update_type = 0;         // a TrackDBUpdateTypeValue
    uint32_t items_changed = 0;  // OR of TrackDBItem bits; never 0 once parsed
    uint32_t mediaid = 0;        // the album concerned
    uint32_t trackid = 0;        // the track concerned
};

std::ostream& operator<<(std::ostream& os, const TrackDBUpdate& u);

// The update mode's name, or "unknown_enum_value".
std::string trackDBUpdateTypeToString(int type);
// The name of one item bit, or "unknown_enum_value".
std::string trackDBItemToString(int item);
