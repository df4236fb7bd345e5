/*
 * Gives a CDTrack its one-line text form for logging, with the media flag written as 1 or 0.
 */
#include "CDTrack.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const CDTrack& t) {
    return os << "Id " << t.id << "Name " << t.name << " Length " << t.length << " MediaPresent "
              << (t.mediaPresent ? 1 : 0);
}
