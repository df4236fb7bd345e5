/*
 * Creates a file that exists only in memory and names it through the process's own descriptor
 * folder; the destructor closes the descriptor.
 */
#include "MemoryFile.h"

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

MemoryFile::~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
}

Status MemoryFile::Create(const char* name) {
    fd_ = ::memfd_create(name, MFD_CLOEXEC);
    if (fd_ < 0) return Status::LastError();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
    return Status();
}

}  // namespace platform
