/*
 * Opens a FolderHandle on path, which refuses a link at the end, and lists through it; the handle
 * closes when it leaves scope.
 */
#include "FolderList.h"

#include "FolderHandle.h"

namespace platform {

Status ListFolder(const std::string& path, std::vector<FolderEntry>* entries) {
    entries->clear();
    FolderHandle folder;
    Status s = folder.Open(path);
    return s ? folder.List(entries) : s;
}

Status ListFolder(const HostPath& path, std::vector<FolderEntry>* entries) {
    entries->clear();
    FolderHandle folder;
    Status s = folder.Open(path);
    return s ? folder.List(entries) : s;
}

}  // namespace platform
