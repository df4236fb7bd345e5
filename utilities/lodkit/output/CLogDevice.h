// How the log file's lines reach the disk: the write of a line's bytes, on the writer's thread, and
// the flush of what was written, on the log's flusher thread. An empty member is the file's own
// (File::Write, File::Sync); tests hand in ones that fail, as a full or failing disk would.
// A value; its functions must be safe to call from the thread that runs them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "File.h"
#include "FileSyncer.h"
#include "Status.h"

struct CLogDevice {
    // Writes bytes at the end of file; *put counts the bytes written, also on failure.
    using Write =
        std::function<platform::Status(platform::File& file, const std::string& bytes, std::size_t* put)>;

    Write write;                        // empty: File::Write
    platform::FileSyncer::Flush flush;  // empty: File::Sync
};
