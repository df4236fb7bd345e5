/*
 * Generates a deterministic library from its shape: artists, albums and tracks are created in
 * order through SimLibrary, then playlists are built from the resulting track ids. Names, genres,
 * formats and lengths follow fixed formulas of the album number i and track number j, and media
 * bytes come from a splitmix64 stream seeded by seed, i and j, so the same shape always yields the
 * same bytes. The index is only kept while building.
 */
#include "LibraryGenerator.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace orvosim {
namespace {

// splitmix64: a small, well-mixed deterministic generator.
uint64_t mix(uint64_t x) {
    // Adds the usual splitmix64 step and then applies its finalizer.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A result longer than 127 bytes is truncated by snprintf; every pattern here stays well below
// that.
std::string format(const char* pattern, unsigned n) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, n);
    return buffer;
}

// Cycles through four title styles by i % 4; "%%" in a pattern gives a literal percent sign.
std::string albumTitle(uint32_t i) {
    switch (i % 4) {
        case 1:
            return format("Album %04u <Live> #1 $5 & 100%% @home \\ ~", i);
        case 2:
            return format("Caf\xE9 %04u \x96 \x80uro \xFC", i);
        case 3:
            return format("Album %04u: A/B? *Q* \"x\" |y|", i);
        default:
            return format("Album %04u", i);
    }
}

std::string trackName(uint32_t i, uint32_t j) {
    if ((i + j) % 4 == 1) return format("Trk %02u <%%> #$@ \xE9\xE8 \\", j);
    return format("Track %02u", j);
}

std::string media(uint32_t seed, uint32_t i, uint32_t j, uint32_t bytes) {
    std::string out(bytes, '\0');
    // Each track gets its own start state from seed, i and j, so its bytes don't depend on how
    // many tracks came before it.
    uint64_t state = mix((uint64_t{seed} << 40) ^ (uint64_t{i} << 20) ^ j);
    // Each mix step gives 8 bytes, lowest byte first; the last step fills only what is left, so 10
    // bytes take two steps and use 2 bytes of the second.
    for (uint32_t k = 0; k < bytes; k += 8) {
        state = mix(state);
        for (uint32_t b = 0; b < 8 && k + b < bytes; ++b) out[k + b] = static_cast<char>(state >> (8 * b));
    }
    return out;
}

std::string playlistName(uint32_t p) {
    if (p % 3 == 1) return format("Mix %02u <&> 100%% \xE9t\xE9", p);
    return format("Playlist %02u", p);
}

constexpr const char* kGenres[] = {"Rock",  "Jazz",           "Classical",  "Blues",
                                   "World", "Unclassifiable", "Soundtrack", "Folk"};
constexpr uint32_t kFormats[] = {3, 4, 5, 2, 6, 7, 8};

}  // namespace

SimLibrary generateLibrary(const LibraryShape& shape) {
    SimLibrary lib;
    lib.buildIndex();  // each album and track made in the same time at any size
    for (uint32_t i = 1; i <= shape.albums; ++i) {
        // Every album gets a new artist, so artist ids follow album numbers one to one.
        std::string artist = i % 4 == 2 ? format("Bj\xF6rk %03u", i) : format("Artist %03u", i);
        uint32_t artistId = lib.createArtist(artist);
        std::string cddb;
        // Multiplying by an odd constant is a bijection, so distinct albums get distinct ids.
        if (i % 5 != 0) cddb = format("%08x", (i * 2654435761u) ^ (shape.seed * 0x5bd1e995u));
        uint32_t albumId = lib.createAlbum(albumTitle(i), cddb, kGenres[i % 8], "", artistId);
        for (uint32_t j = 1; j <= shape.tracksPerAlbum; ++j) {
            // Album 3, track 4 has i + j = 7 and gets no media unless allMedia is set; it is then
            // given empty bytes.
            bool hasMedia = shape.allMedia || (i + j) % 7 != 0;
            // Lengths run from 1 to 20 seconds: album 1, track 1 gives (31 + 17) % 20 = 8, so 9
            // seconds.
            uint32_t length = 1 + (i * 31 + j * 17) % 20;
            uint32_t trackId = lib.addTrack(albumId, trackName(i, j), kFormats[(i + j) % 7], length,
                                            hasMedia ? media(shape.seed, i, j, shape.bytesPerTrack) : "");
            // Sets the media flag right after adding the track, so a track with no media reads as
            // such whatever addTrack makes of empty bytes.
            lib.findTrack(trackId)->hasMedia = hasMedia;
        }
    }
    std::vector<uint32_t> all;
    for (const SimAlbum& a : lib.albums)
        for (const SimTrack& t : a.tracks) all.push_back(t.id);
    for (uint32_t p = 1; p <= shape.playlists; ++p) {
        std::vector<uint32_t> ids;
        // Takes every (p + 1)-th id from the first: with 10 tracks, playlist 1 takes positions 0,
        // 2, 4, 6 and 8, stored reversed as 8, 6, 4, 2, 0.
        for (size_t k = 0; k < all.size(); k += p + 1) ids.push_back(all[k]);
        std::reverse(ids.begin(), ids.end());
        lib.createPlaylist(playlistName(p), std::move(ids));
    }
    lib.dropIndex();  // the caller may change the lists as it likes
    return lib;
}

}  // namespace orvosim
