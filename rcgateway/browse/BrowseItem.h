// One entry of a browse list as the server reports it in SEARCH replies (an album,
// artist, genre, playlist, preset, an artist's or genre's album, or a track), and
// the names of the list types (ListType, RcEnums.h) shared by every browse list.
// A plain value type; filled on the receive thread and copied freely.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "RcEnums.h"

class Packet;

// Preset ids start here; the first preset is number 1.
inline constexpr uint32_t PresetIdBase = 0x15000000;

struct BrowseItem {
    uint32_t idx = 0;    // position as the server numbered it ("AT")
    int recordtype = 0;  // ListType of the list the entry came from
    uint32_t num = 0;    // track position (64, 128), preset number (256), else 0
    std::string name;    // title or name, by kind
    uint32_t id = 0;     // server id of album, playlist, preset or track; 0 for artists and genres
    std::string artist;
    std::string genre;
    bool media = false;  // tracks: the track has audio on the server

    BrowseItem() = default;
    // A track entry made by a client-side list.
    BrowseItem(int recordtype, uint32_t num, uint32_t id, const std::string& name, bool media);
    // An album's fields handed to a listener.
    BrowseItem(int recordtype, const std::string& name, uint32_t id, const std::string& artist,
               const std::string& genre);

    // Reads one entry of kind recordtype from pkt starting at parameter index (1-based)
    // and leaves index on the first parameter after it. A failed entry still consumes
    // as many parameters as its kind has tags. True when every tag was in its place.
    static bool parse(int recordtype, BrowseItem& item, Packet& pkt, int& index);
};

std::ostream& operator<<(std::ostream& os, const BrowseItem& item);

// The list-type name ("MEDIA", "ARTIST", ...); empty for a value without one.
std::string listTypeToString(int type);
