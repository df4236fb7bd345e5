// What a file system may not keep, told by the error that says so: modes (FUSE drivers of FAT
// sticks, MTP and desktop mounts answer chmod with ENOSYS or ENOTSUP) and locks (flock refused
// with ENOLCK and the like). Where a file system cannot keep them, the program goes on without
// them: the mount's own access rules hold. The mode and lock calls of platform go through here, so
// that a test can pretend such a file system. Thread-safe while no test limits are set or cleared.
#pragma once

#include <string>

namespace platform {

// Whether error, from chmod or fchmod, says that the file system keeps no modes.
bool KeepsNoModes(int error);
// Whether error, from flock, says that the file system keeps no locks (not that another holds one).
bool KeepsNoLocks(int error);

// chmod, fchmod and flock as platform makes them: the system's calls, or the test limits' answer.
int ChangeMode(const char* path, unsigned mode);
int ChangeModeOf(int fd, unsigned mode);
int LockOf(int fd, int operation);

// For tests only: a file system that keeps no modes or locks, pretended. While set, a mode call
// (ChangeMode, ChangeModeOf) on a file or folder at or below folder fails with modeError, and a
// lock call (LockOf) with lockError; 0 makes the real call, and so does every call on anything
// else. An empty folder stands for every file system. Unset, as in the program, the real calls are
// made after one check that none are set. REQUIRES: folder, when not empty, exists; no other thread
// makes a mode or lock call while the limits are set or cleared.
struct TestLimits {
    std::string folder;  // a host path; empty: everywhere
    int modeError = 0;   // the errno of a mode call below folder; 0: the real call
    int lockError = 0;   // the errno of a lock call below folder; 0: the real call
};
void SetTestLimits(const TestLimits& limits);
void ClearTestLimits();

}  // namespace platform
