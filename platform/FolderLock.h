// An exclusive lock (flock) on a folder, held through a descriptor of the folder itself, opened
// without following a link: no other holder, in this process or another, can take it meanwhile,
// and it goes with the descriptor, also when the process is killed. It shows that the folder's
// maker still runs. Owns its descriptor; one thread uses a FolderLock at a time.
#pragma once

#include <string>

#include "Status.h"

namespace platform {

class FolderLock {
  public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Opens the folder at path (of either form; a link there fails with ELOOP or ENOTDIR) and takes
    // its lock without waiting: EWOULDBLOCK while another holds it. REQUIRES: !IsHeld().
    Status TryLock(const std::string& path);
    // TryLock that waits while another holds the lock. REQUIRES: !IsHeld().
    Status Lock(const std::string& path);
    // Whether path names the locked folder itself (it was neither removed nor replaced).
    bool Names(const std::string& path) const;
    // Gives the lock up and closes the descriptor.
    void Release();

    bool IsHeld() const { return fd_ >= 0; }

  private:
    Status Take(const std::string& path, bool wait);

    int fd_ = -1;  // the folder's descriptor; -1: no lock held
};

}  // namespace platform
