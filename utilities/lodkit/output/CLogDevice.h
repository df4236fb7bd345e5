// How the log file's lines reach the disk: the write of lines' bytes and the flush of what was
// written, both on the log's own thread. An empty member is the file's own (File::Write,
// File::Sync); tests hand in ones that fail, as a full or failing disk would, or that are slow.
// A value; its functions must be safe to call from the log's thread.
#pragma once

#include "WriteBehind.h"

struct CLogDevice {
    platform::WriteBehind::Write write;  // empty: File::Write
    platform::WriteBehind::Flush flush;  // empty: File::Sync
};
