#include "backupset/LKBackupSet.h"

#include <string_view>

#include "FileSystem.h"
#include "ShellPath.h"

namespace {

// Whether path holds, from at on, the backup folder's name, a separator (one that separate says is
// one) and something after it.
template <typename Separator>
bool BackupFolderAt(const std::string& path, size_t at, Separator separate) {
    const std::string_view folder = kBackupFolderName;
    const size_t next = at + folder.size();
    return path.size() > next + 1 && path.compare(at, folder.size(), folder) == 0 && separate(path[next]);
}

}  // namespace

std::string LKBackupFolder(const std::string& drive) {
    std::string root = platform::PathStripToRoot(platform::PathOfDriveText(drive));
    // A host path, or a path without a drive letter (the current folder; "\": the host's root),
    // becomes the one the system reaches it by, so that the set's names hold no link, "." or "..".
    std::string physical;
    if (!platform::HasDriveLetter(root) && platform::PhysicalPath(root.empty() ? "." : root, &physical))
        root = physical;
    return platform::PathAppend(root, kBackupFolderName);
}

bool LKSplitSetDrivePath(const std::string& path, std::string* root, std::string* relative) {
    // "E:x" is relative to the drive's current folder, which the program does not know.
    if (!platform::HasDriveLetter(path) || path.size() < 3 || !platform::IsSeparator(path[2])) return false;
    if (!BackupFolderAt(path, 3, platform::IsSeparator)) return false;
    *root = path.substr(0, 3);
    *relative = path.substr(3);
    return true;
}

bool LKSplitSetHostPath(const std::string& path, std::string* root, std::string* relative) {
    if (!platform::IsHostPath(path)) return false;
    bool inSet = false;
    for (size_t slash = 0; slash != std::string::npos && !inSet; slash = path.find('/', slash + 1))
        inSet = BackupFolderAt(path, slash + 1, [](char c) { return c == '/'; });
    if (!inSet) return false;
    *root = "/";
    *relative = path.substr(1);
    return true;
}

bool LKSplitSetPath(const std::string& path, std::string* root, std::string* relative) {
    return LKSplitSetDrivePath(path, root, relative) || LKSplitSetHostPath(path, root, relative);
}
