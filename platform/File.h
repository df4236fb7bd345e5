// An open file of the host file system, named by a path of either form (Drive.h translates it).
// Owns its descriptor and closes it on destruction. Every failure is a Status carrying the
// system error captured at the failing call.
// External synchronization required: one thread uses a File at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "HostPath.h"
#include "Status.h"

namespace platform {

class File {
  public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // Opens an existing file for reading. REQUIRES: !IsOpen().
    Status OpenRead(const std::string& path);
    // Creates path for writing, replacing an existing file (normal permissions, subject to the
    // umask). REQUIRES: !IsOpen().
    Status Create(const std::string& path);
    // Creates path for writing as a new file (normal permissions, subject to the umask); fails with
    // EEXIST when anything is at path already, a link included, and leaves that as it is.
    // REQUIRES: !IsOpen().
    Status CreateNew(const std::string& path);
    // Opens path for writing, creating it when missing but keeping what it holds: a rewrite over
    // it reuses its disk blocks; Truncate then cuts it to the new length. REQUIRES: !IsOpen().
    Status OpenWrite(const std::string& path);
    // As Create, the file readable and writable by its owner only (0600), also when it existed,
    // where the file system keeps modes (KeepsNoModes); a file that is empty already is not
    // truncated again.
    Status CreatePrivate(const std::string& path);
    // Opens for reading, once, the regular file at relative below folder, following no link on the
    // way: folder is found as the system finds it, while relative (of folder's form: '\' or '/'
    // between components, '/' only below a host path) must be neither rooted nor hold an empty,
    // "." or ".." component, and none of its components may be a link. Anything but a regular file
    // with one link at its end (a folder, a device, a pipe, a file with a second name) is refused
    // without being read. relative's program text below a drive path becomes the host's once, here.
    // REQUIRES: !IsOpen().
    Status OpenRegular(const std::string& folder, const std::string& relative);
    // OpenRegular for host paths: relative's components, between '/' alone, are the host's names.
    Status OpenRegular(const HostPath& folder, const HostPath& relative);
    // Creates a file with no name in folder, open for reading and writing, its owner's only (0600):
    // it goes when it is closed, also when the process is killed, and OpenedPath reopens it until
    // then. Where folder's file system cannot make a file without a name, CreateUnlinked makes it.
    // REQUIRES: !IsOpen().
    Status CreateNameless(const std::string& folder);
    // CreateNameless for any file system: a file of a new name in folder, whose name is removed
    // before anything is written to it (a kill in between leaves an empty file, ".lodkit-" and 16
    // hex digits). REQUIRES: !IsOpen().
    Status CreateUnlinked(const std::string& folder);
    // A host path that names this open file itself (/proc/self/fd/N): opening it opens this file,
    // whatever happens to the file's name meanwhile. Valid while the file is open.
    std::string OpenedPath() const;

    bool IsOpen() const { return fd_ >= 0; }
    // Whether path names this open file (under any name or link).
    bool IsSameFile(const std::string& path) const;

    // Reads up to size bytes into buffer; *got is less than size only at the end of the file.
    Status Read(void* buffer, size_t size, size_t* got);
    // Writes all size bytes of data; *put counts the bytes written, also on failure.
    Status Write(const void* data, size_t size, size_t* put);
    // Flushes what was written to the device: the bytes and what reading them back needs (the
    // size), not the times (fdatasync). Safe while another thread writes to the file.
    Status Sync() const;
    // Cuts or extends the file to size bytes.
    Status Truncate(uint64_t size);
    // The current position and the size of the file, in bytes.
    Status Position(uint64_t* position) const;
    Status Size(uint64_t* size) const;
    // Closes the file; a closed File may be opened again.
    Status Close();

  private:
    Status Open(const std::string& path, int flags, unsigned mode = 0666);
    // Makes fd, a new file, the owner's only and this File's. On failure fd is closed.
    Status Adopt(int fd);

    int fd_ = -1;  // -1: no file open
};

}  // namespace platform
