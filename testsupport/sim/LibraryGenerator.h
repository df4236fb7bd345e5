// Builds a deterministic library for tests and benchmarks: N albums of M tracks of K bytes, some
// tracks without media, some albums without CDDB id, and names holding characters that the wire must
// escape, characters no file name may hold and Windows-1252 bytes above 0x7F.
// A pure function; safe from any thread.
#pragma once

#include <cstdint>

#include "SimLibrary.h"

namespace orvosim {

struct LibraryShape {
    uint32_t albums = 0;
    uint32_t tracksPerAlbum = 0;
    uint32_t bytesPerTrack = 0;
    uint32_t seed = 1;       // varies names' CDDB ids and media bytes
    uint32_t playlists = 0;  // playlists of the generated tracks
};

// The same shape always gives the same library. Album i (from 1) has no CDDB id when i is a multiple
// of 5; its track j has no media when i + j is a multiple of 7. Playlist p (from 1) holds every
// (p + 1)-th track of the library, counting from its first, in reverse library order.
SimLibrary generateLibrary(const LibraryShape& shape);

}  // namespace orvosim
