// An open folder, reached without following a link at its end, through which its entries are
// listed, read, made and removed by name (one component, the host's bytes as they are): what it
// does stays in the folder it opened, whatever happens meanwhile to the path it was found by.
// Owns its descriptor; one thread uses a FolderHandle at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "FolderList.h"
#include "HostPath.h"
#include "Status.h"

namespace platform {

class FolderHandle {
  public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;

    // Opens the folder at path (of either form); a link there fails (ELOOP or ENOTDIR).
    // REQUIRES: !IsOpen().
    Status Open(const std::string& path);
    // Open for a host path, taken as it is.
    Status Open(const HostPath& path);
    // Opens the folder at path as the system finds it, a link followed: a folder the operator gave.
    // REQUIRES: !IsOpen().
    Status OpenGiven(const std::string& path);
    // Opens the folder name in parent; a link there fails (ELOOP or ENOTDIR). REQUIRES: !IsOpen().
    Status OpenIn(const FolderHandle& parent, const std::string& name);
    // Closes the folder (a lock taken through it goes).
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Takes the folder's exclusive lock (flock), waiting while another holds it when wait is set;
    // EWOULDBLOCK otherwise. It goes with the last descriptor of the folder this one shares it with.
    Status Lock(bool wait) const;
    // Sets *entries to the folder's entries, as ListFolder does.
    Status List(std::vector<FolderEntry>* entries) const;
    // Whether name in this folder is the folder other itself (not a link to it).
    bool Holds(const std::string& name, const FolderHandle& other) const;
    // Whether path (of either form) names this folder itself (it was neither removed nor replaced).
    bool IsAt(const std::string& path) const;
    // Whether the folder belongs to the user the program runs as and is open to its owner only
    // (0700, as CreatePrivateFolder makes it).
    bool IsOwnPrivate() const;

    // Creates the file name, which must not be there (a link included), holding bytes.
    Status CreateFile(const std::string& name, const std::string& bytes) const;
    // Sets *bytes to what the file name holds, at most most bytes: a regular file of one link
    // reached through no link, anything else fails (EINVAL).
    Status ReadFile(const std::string& name, std::size_t most, std::string* bytes) const;
    // Removes the file name (not a folder; a link is removed itself).
    Status RemoveFile(const std::string& name) const;
    // Removes the folder name; only an empty folder, itself, can be removed.
    Status RemoveFolder(const std::string& name) const;

  private:
    Status OpenHost(const HostPath& path, int flags);

    int fd_ = -1;  // -1: no folder open
};

}  // namespace platform
