// The content of one track-database UPDATE notification: what happened (an album or
// track added, recorded, looked up, deleted, altered, or the database reset), to
// which album and track, and which kinds of item changed. A plain value type.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

struct TrackDBUpdate {
    int update_type = 0;         // a TrackDBUpdateType (RcEnums.h)
    uint32_t items_changed = 0;  // OR of TrackDBItems bits; never 0 once parsed
    uint32_t mediaid = 0;        // the album concerned
    uint32_t trackid = 0;        // the track concerned
};

std::ostream& operator<<(std::ostream& os, const TrackDBUpdate& u);

// The update mode's name, or "unknown_enum_value".
std::string trackDBUpdateTypeToString(int type);
// The name of one item bit, or "unknown_enum_value".
std::string trackDBItemToString(int item);
