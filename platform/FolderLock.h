// An exclusive lock (flock) on a folder, held through a descriptor of the folder itself, opened
// without following a link: no other holder, in this process or another, can take it meanwhile,
// and it goes with the descriptor, also when the process is killed. It shows that the folder's
// maker still runs. Owns its descriptor; one thread uses a FolderLock at a time.
#pragma once

#include <string>

#include "FolderHandle.h"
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
    // TryLock for the folder name in parent. REQUIRES: !IsHeld().
    Status TryLockIn(const FolderHandle& parent, const std::string& name);
    // Whether path names the locked folder itself (it was neither removed nor replaced).
    bool Names(const std::string& path) const;
    // The locked folder, open while the lock is held: what goes through it stays in that folder.
    const FolderHandle& Folder() const { return folder_; }
    // Gives the lock up and closes the descriptor.
    void Release();

    bool IsHeld() const { return folder_.IsOpen(); }

  private:
    Status Take(const std::string& path, bool wait);
    // Takes the lock of the folder just opened; on failure closes it.
    Status Hold(bool wait);

    FolderHandle folder_;  // the locked folder; not open while no lock is held
};

}  // namespace platform
