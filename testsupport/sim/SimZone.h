// The simulated server's playout zones: each zone's play state, selection, position, level and
// switches. Plain value types, part of SimLibrary; not synchronised (SimCore guards its copy).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvosim {

struct SimZone {
    std::string name;              // the zone's destination id
    std::string mode = "STOP";     // PLAY, PAUSE or STOP
    bool atEnd = false;            // stopped at the end of its selection
    std::string container;         // "MEDIA", "SPLIST", or empty: nothing selected
    uint32_t containerId = 0;      // the album or playlist selected
    std::vector<uint32_t> tracks;  // the selection's track ids
    size_t current = 0;            // index of the current track in tracks
    uint32_t position = 0;         // seconds into the current track
    int level = 50;
    int balance = 0;
    bool mute = false;
    bool fixed = false;  // a fixed level refuses changes
    bool random = false;
    bool repeat = false;
    std::string source = "NONE";  // NONE or TRACKDB
    std::string info;             // the source's information text

    // The current track's id; 0 when nothing is selected.
    uint32_t currentTrack() const { return current < tracks.size() ? tracks[current] : 0; }
};

}  // namespace orvosim
