// File-system operations on paths of either form (Drive.h translates them): delete, rename,
// folders, existence, free space, the current folder and temporary files; deletion and removal
// also on host paths (HostPath.h), as a listing's names join them. Each failure is a Status
// carrying the system error captured at the failing call. Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "HostPath.h"
#include "Status.h"

namespace platform {

// Deletes a file (not a folder).
Status DeleteFile(const std::string& path);
Status DeleteFile(const HostPath& path);

// Renames from to to, replacing a file of that name.
Status RenameFile(const std::string& from, const std::string& to);

// Creates one folder; its parent must exist. An existing folder fails with EEXIST.
Status CreateFolder(const std::string& path);

// CreateFolder for a folder open to its owner only (0700), whatever the umask; on a file system
// that keeps no modes (KeepsNoModes) the folder is made without. A folder whose mode cannot be set
// otherwise is removed again, and the Status says why.
Status CreatePrivateFolder(const std::string& path);

// Removes a folder; only an empty folder can be removed.
Status RemoveFolder(const std::string& path);
Status RemoveFolder(const HostPath& path);

// Whether a file or folder of that path exists.
bool PathExists(const std::string& path);

// Whether path names an existing folder.
bool IsFolder(const std::string& path);

// Whether path names a folder itself: a link to one is not.
bool IsFolderItself(const std::string& path);

// Success when path names a regular file itself, not through a link; ENOENT when nothing is there;
// a link, a folder, a device or a pipe fails with a text that says so.
Status RegularFileStatus(const std::string& path);

// The size of the file at path; a folder fails with EISDIR.
Status GetFileSize(const std::string& path, uint64_t* size);

// Sets *bytes to the space free to this user on the file system that holds path (an empty path:
// the current folder). Parts of a host or relative path that do not exist yet are skipped up to
// the nearest existing folder; the folder a drive letter maps to must itself exist.
Status FreeSpace(const std::string& path, uint64_t* bytes);

// Sets *path to the process's current folder: a host path, the host's bytes as they are.
Status CurrentFolder(std::string* path);

// Sets *physical to the host path by which the system reaches the existing file or folder at path
// (a relative path from the current folder): every link on the way resolved, no ".", ".." or
// empty component, the host's bytes as they are.
Status PhysicalPath(const std::string& path, std::string* physical);

// Creates a new, empty file with a unique name that starts with prefix in the system's folder
// for temporary files ($TMPDIR, else /tmp), readable by its owner only, and sets *path to it
// (a host path, the host's bytes as they are).
Status CreateTempFile(const std::string& prefix, std::string* path);

// The seam of FreeSpace for tests: while a function is set, FreeSpace answers with what it gives
// for the same path instead of asking the file system; an empty function restores the real query.
// REQUIRES: no other thread calls FreeSpace while it is set or cleared.
using FreeSpaceFunction = std::function<Status(const std::string& path, uint64_t* bytes)>;
void SetFreeSpaceFunction(FreeSpaceFunction function);

// Makes the files at a and b change places in one step: each name then holds what the other held.
// Fails with EINVAL or ENOTSUP on a file system that cannot do it (FAT), and with ENOENT when
// either is missing.
Status ExchangeFiles(const std::string& a, const std::string& b);

}  // namespace platform
