/*
 * Default encodings and the helpers that reach a library's CD drives: cdDrive maps a 1-based drive
 * number onto lib.cd and grows that vector on demand, discAlbum finds the album a readable disc
 * stands for, and loadAudioCd creates an album of media-less tracks and puts it in a drive.
 */
#include "SimCdDrives.h"

namespace orvosim {

std::vector<SimEncoding> defaultEncodings() {
    SimEncoding wav{2, "WAV", 1411, 16, 2, 44100, "CBR", "Stereo", "Lossless", true, true};
    SimEncoding mp3{3, "MP3", 320, 16, 2, 44100, "CBR", "Stereo", "High quality", true, true};
    SimEncoding small{4, "MP3", 128, 16, 2, 44100, "VBR", "Stereo", "Small", false, true};
    return {wav, mp3, small};
}

SimCdDrive* cdDrive(SimLibrary& lib, uint32_t n) {
    // Drive numbers run from 1 to lib.cdDrives; 0 and larger numbers give null without growing the
    // vector.
    if (n < 1 || n > lib.cdDrives) return nullptr;
    if (lib.cd.size() < n) lib.cd.resize(n);
    return &lib.cd[n - 1];
}

SimAlbum* discAlbum(SimLibrary& lib, uint32_t n) {
    SimCdDrive* drive = cdDrive(lib, n);
    // An open tray or an empty drive reads no disc, even when an album is still recorded for it.
    if (!drive || drive->disc == 0 || drive->trayOpen) return nullptr;
    return lib.findAlbum(drive->disc);
}

const SimEncoding* findEncoding(const SimLibrary& lib, uint32_t id) {
    for (const SimEncoding& e : lib.encodings)
        if (e.id == id) return &e;
    return nullptr;
}

void markLookedUp(SimLibrary& lib, uint32_t albumId) {
    for (SimCdDrive& drive : lib.cd)
        if (drive.disc == albumId) drive.lookedUp = true;
}

uint32_t loadAudioCd(SimLibrary& lib, uint32_t n, const std::string& title, const std::string& artist,
                     uint32_t trackCount) {
    if (!cdDrive(lib, n)) return 0;
    const uint32_t id = lib.createAlbum(title, "", "Rock", "", lib.createArtist(artist));
    for (uint32_t t = 1; t <= trackCount; ++t) {
        SimTrack track;
        track.id = lib.freshTrackId();
        track.name = "Track " + std::to_string(t);
        // Track t lasts 180 + t seconds, so a three-track disc has tracks of 181, 182 and 183
        // seconds.
        track.lengthSeconds = 180 + t;
        track.hasMedia = false;
        lib.appendTrack(id, track);
    }
    SimCdDrive* drive = cdDrive(lib, n);
    *drive = SimCdDrive();
    drive->disc = id;
    return id;
}

}  // namespace orvosim
