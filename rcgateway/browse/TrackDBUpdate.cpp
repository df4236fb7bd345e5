/*
 * Formats a track-database update for logs: the type by name and the items and ids as numbers.
 * Maps an update type or an item bit to its name through the shared enum-name tables.
 */
#include "TrackDBUpdate.h"

#include <ostream>

#include "EnumNames.h"

std::ostream& operator<<(std::ostream& os, const TrackDBUpdate& u) {
    return os << "TrackDBUpdate["
              << "update_type " << trackDBUpdateTypeToString(u.update_type) << " items_changed "
              << u.items_changed << " mediaid " << u.mediaid << " trackid " << u.trackid;
}

std::string trackDBUpdateTypeToString(int type) {
    return EnumToString(RcEnumNames::TrackDBUpdateType, type);
}

std::string trackDBItemToString(int item) {
    return EnumToString(RcEnumNames::TrackDBItems, item);
}
