// What a file system may not keep, told by the error that says so: modes (FUSE drivers of FAT
// sticks, MTP and desktop mounts answer chmod with ENOSYS or ENOTSUP) and locks (flock refused
// with ENOLCK and the like). Where a file system cannot keep them, the program goes on without
// them: the mount's own access rules hold. Pure functions; thread-safe.
#pragma once

namespace platform {

// Whether error, from chmod or fchmod, says that the file system keeps no modes.
bool KeepsNoModes(int error);
// Whether error, from flock, says that the file system keeps no locks (not that another holds one).
bool KeepsNoLocks(int error);

}  // namespace platform
