/*
 * Tells whether any track of the disc has its audio on the server, empties the disc data, and
 * gives the text form used in logs.
 */
#include "CDData.h"

#include <ostream>

bool CDData::mediapresent() const {
    // An empty track list gives false.
    for (const CDTrack& t : tracks)
        if (t.mediaPresent) return true;
    return false;
}

void CDData::clear() {
    name.clear();
    artist.clear();
    genre.clear();
    tracks.clear();
    lookedUp = false;
}

std::ostream& operator<<(std::ostream& os, const CDData& d) {
    return os << "CD Name: " << d.name << " Artist: " << d.artist << " Genre " << d.genre
              << " looked up or edited: " << (d.lookedUp ? "YES" : "NO") << " mediapresent() "
              << (d.mediapresent() ? 1 : 0);
}
