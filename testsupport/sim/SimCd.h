// What a simulated server's CD drives hold and the compression encodings it offers: per drive the
// disc (an album of the library whose tracks are filled in as they are recorded), the tray and the
// recording in progress. Plain value types, part of SimLibrary; not synchronised (SimCore guards them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvosim {

// The recording in progress on a drive: the disc's track numbers (1-based) to record, in order.
struct SimRecording {
    std::vector<uint32_t> tracks;  // empty: the drive does not record
    size_t done = 0;               // tracks finished; tracks[done] is being recorded
    uint32_t encoding = 0;         // the encoding the tracks are recorded with

    bool running() const { return done < tracks.size(); }
};

struct SimCdDrive {
    uint32_t disc = 0;      // the album the audio disc stands for; 0: no disc
    bool lookedUp = false;  // the disc's data was looked up or edited
    bool trayOpen = false;  // an open tray reads no disc
    SimRecording recording;
};

// One compression encoding: its details, and whether it records and plays back.
struct SimEncoding {
    uint32_t id = 0;
    std::string type;  // "WAV", "MP3"
    uint32_t bps = 0;
    uint32_t bits = 16;
    uint32_t chans = 2;
    uint32_t freq = 44100;
    std::string mode = "CBR";  // "CBR", "VBR"
    std::string chanmode = "Stereo";
    std::string hint;
    bool record = true;
    bool playback = true;
};

// The encodings a server offers unless told otherwise: WAV (2) and MP3 (3) for both uses, a smaller
// MP3 (4) for playback only. Their ids are the track formats of the library.
std::vector<SimEncoding> defaultEncodings();

}  // namespace orvosim
