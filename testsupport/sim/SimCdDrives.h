// The CD drives of a simulated server's library: finding a drive, the disc it reads, the encodings,
// and loading an audio disc for a test. Plain functions over SimLibrary; the caller holds SimCore's
// lock when the library is the server's.
#pragma once

#include <cstdint>
#include <string>

#include "SimLibrary.h"

namespace orvosim {

// Drive n (1-based); null outside 1 to lib.cdDrives.
SimCdDrive* cdDrive(SimLibrary& lib, uint32_t n);
// The album of the audio disc drive n reads: null without a disc, with the tray open, or when the
// disc's album is no longer in the library.
SimAlbum* discAlbum(SimLibrary& lib, uint32_t n);
const SimEncoding* findEncoding(const SimLibrary& lib, uint32_t id);
// The data of album was looked up or edited: every disc of that album reports so.
void markLookedUp(SimLibrary& lib, uint32_t albumId);

// Puts an audio disc of trackCount tracks (named "Track 1" ..., 181, 182, ... seconds long) into
// drive n: an album without media that recording fills in. Its id, or 0 when there is no drive n.
uint32_t loadAudioCd(SimLibrary& lib, uint32_t n, const std::string& title, const std::string& artist,
                     uint32_t trackCount);

}  // namespace orvosim
