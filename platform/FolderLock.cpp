/*
 * Holds the lock as an open FolderHandle: each way in opens the folder, then Hold takes flock
 * through it and closes the handle on refusal so IsHeld stays false; Release and the destructor
 * close it, which drops the lock.
 */
#include "FolderLock.h"

namespace platform {

FolderLock::~FolderLock() {
    Release();
}

Status FolderLock::TryLock(const std::string& path) {
    return Take(path, false);
}

Status FolderLock::Lock(const std::string& path) {
    return Take(path, true);
}

Status FolderLock::TryLockIn(const FolderHandle& parent, const std::string& name) {
    Status s = folder_.OpenIn(parent, name);
    return s ? Hold(false) : s;
}

Status FolderLock::Take(const std::string& path, bool wait) {
    Status s = folder_.Open(path);
    return s ? Hold(wait) : s;
}

Status FolderLock::Hold(bool wait) {
    Status s = folder_.Lock(wait);
    if (!s) folder_.Close();
    return s;
}

bool FolderLock::Names(const std::string& path) const {
    return IsHeld() && folder_.IsAt(path);
}

void FolderLock::Release() {
    folder_.Close();  // the lock goes with the descriptor
}

}  // namespace platform
