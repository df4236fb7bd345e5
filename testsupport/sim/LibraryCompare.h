// Compares what two libraries hold, album by album and track by track, media bytes included: how a
// test tells that a clone or a restore copied everything. Pure; safe from any thread.
#pragma once

#include <string>
#include <vector>

#include "SimLibrary.h"

namespace orvosim {

struct CompareOptions {
    bool ids = false;                     // also compare album and track ids
    bool subGenre = false;                // also compare albums' sub-genres
    bool skipTracksWithoutMedia = false;  // ignore tracks without media on either side
};

// Albums are paired after ordering both sides by title, artist, genre and CDDB id; tracks in album
// order. Returns one line per difference; empty when the libraries match.
std::vector<std::string> compareLibraries(const SimLibrary& expected, const SimLibrary& actual,
                                          const CompareOptions& options = CompareOptions());

}  // namespace orvosim
