// Dumps a library to a folder and loads one back: a text manifest ("library.txt") with the server's
// identity, artists, albums and tracks, and one file per track with media ("tracks/<id>.bin", the
// media bytes exactly). File names come from track ids only, never from names in the manifest.
// Pure functions over the file system; safe from any thread for distinct folders.
#pragma once

#include <string>

#include "SimLibrary.h"

namespace orvosim {

// Writes lib into dir (created when missing; an existing manifest and track files are replaced).
// False with *error set on any failure.
bool dumpLibrary(const SimLibrary& lib, const std::string& dir, std::string* error);

// Reads a library from dir. False with *error set, and *lib untouched, when the manifest is missing
// or malformed, an id repeats, or a track file is missing or of the wrong size.
bool loadLibrary(const std::string& dir, SimLibrary* lib, std::string* error);

}  // namespace orvosim
