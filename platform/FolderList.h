// The entries of one folder, each told by what it is itself: a link is never followed, neither
// to the folder nor from an entry. A name is the host's (HostPath.h): it joins a path as it is
// (PathAppendName of PathText.h, HostPath's operator/), never converted again. Stateless;
// thread-safe.
#pragma once

#include <string>
#include <vector>

#include "HostPath.h"
#include "Status.h"

namespace platform {

struct FolderEntry {
    enum class Kind {
        kFile,    // a regular file with one link
        kFolder,  // a folder
        kOther,   // anything else: a link, a file with a second name, a device, a pipe, a socket
    };
    HostPath name;  // one component, the host's bytes as they are
    Kind kind = Kind::kOther;
};

// Sets *entries to the entries of the folder at path (of either form), "." and ".." left out, in
// no particular order. A path that is a link, or not a folder, fails (ENOTDIR), as one that is
// not there (ENOENT); *entries is then empty.
Status ListFolder(const std::string& path, std::vector<FolderEntry>* entries);
// ListFolder for a folder at a host path.
Status ListFolder(const HostPath& path, std::vector<FolderEntry>* entries);

}  // namespace platform
