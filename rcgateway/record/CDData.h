// CDData: the identity of the disc in a CD drive (name, artist, genre, whether it was looked up or
// edited) and its tracks, as a CD data query collects them. A plain value.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "CDTrack.h"

struct CDData {
    std::string name;
    std::string artist;
    std::string genre;
    std::vector<CDTrack> tracks;
    bool lookedUp = false;  // looked up or edited

    // True when any track has media.
    bool mediapresent() const;
    // Empties the strings and the tracks and clears the flag.
    void clear();
};

// "CD Name: <name> Artist: <artist> Genre <genre> looked up or edited: YES|NO mediapresent() <0|1>".
std::ostream& operator<<(std::ostream& os, const CDData& d);
