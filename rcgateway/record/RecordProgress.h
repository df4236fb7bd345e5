// RecordProgress: the progress of a recording on a CD drive, as the drive's CD RECORD updates report
// it (times in seconds). A plain value, filled on the connection's receive thread.
#pragma once

#include <cstdint>
#include <iosfwd>

struct RecordProgress {
    int rtleft = 0;     // recording time left
    int trindex = 0;    // the track's index on the disc
    uint32_t trid = 0;  // the track's id
    int ttime = 0;      // time recorded of the track
    int tleft = 0;      // time left of the track
    int ttotal = 0;     // tracks in the recording
    int tnum = 0;       // the track's number in the recording
    int mtime = 0;      // time recorded of the disc
    int mleft = 0;      // time left of the disc
};

// "rtleft <n> trindex <n> trid <n> ttime <n> tleft <n> tnum <n> ttotal <n> mtime <n> mleft <n>".
std::ostream& operator<<(std::ostream& os, const RecordProgress& p);
