// A file that lives in memory only (memfd), for data that must never reach a disk, such as a
// catalogue before it is encrypted. It has a path the file functions accept ("/proc/self/fd/N"),
// so any code that writes or reads a named file can use it. Owns its descriptor: the file is gone
// once the object is. External synchronization required.
#pragma once

#include <string>

#include "Status.h"

namespace platform {

class MemoryFile {
  public:
    MemoryFile() = default;
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Creates an empty file; name shows only in the process's descriptor list.
    // REQUIRES: no file was created yet.
    Status Create(const char* name);
    // The path that names the file while this object lives; empty before Create.
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;       // -1: no file
    std::string path_;  // "/proc/self/fd/<fd_>"
};

}  // namespace platform
