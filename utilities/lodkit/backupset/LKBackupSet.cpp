#include "backupset/LKBackupSet.h"

#include <algorithm>
#include <string_view>

#include "FileSystem.h"
#include "HostPath.h"
#include "PathText.h"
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

// Whether every component of root, a host path's text before a set's folder, is a plain name.
bool IsPlainRoot(std::string_view root) {
    for (size_t at = 0; at < root.size();) {
        const size_t next = std::min(root.find('/', at + 1), root.size());
        const std::string_view part = root.substr(at + 1, next - at - 1);
        if (part.empty() || part == "." || part == "..") return false;
        at = next;
    }
    return true;
}

// The separators of a host path before its last three components: before the set's folder, the
// album's folder and the file.
struct SetSlashes {
    size_t set = 0, album = 0, file = 0;
};

// Into *at the separators of path before its last three components; false when it has fewer.
bool FindSetSlashes(const std::string& path, SetSlashes* at) {
    at->file = path.rfind('/');
    if (at->file == std::string::npos || at->file == 0) return false;
    at->album = path.rfind('/', at->file - 1);
    if (at->album == std::string::npos || at->album == 0) return false;
    at->set = path.rfind('/', at->album - 1);
    return at->set != std::string::npos;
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

bool LKSetHostRoot(const std::string& path, std::string* root) {
    SetSlashes at;
    if (!platform::IsHostPath(path) || !FindSetSlashes(path, &at)) return false;
    const std::string_view text = path;
    if (text.substr(at.set + 1, at.album - at.set - 1) != kBackupFolderName) return false;
    for (const std::string_view part :
         {text.substr(at.album + 1, at.file - at.album - 1), text.substr(at.file + 1)}) {
        if (part.empty() || part == "." || part == "..") return false;
    }
    if (!IsPlainRoot(text.substr(0, at.set))) return false;
    *root = path.substr(0, at.set);
    return true;
}

std::string LKMovedSetPath(const std::string& path, const std::string& from, const std::string& folder) {
    std::string root;
    if (!LKSetHostRoot(path, &root) || root != from) return path;
    SetSlashes at;
    FindSetSlashes(path, &at);
    // The album's folder and the file are names as the host holds them (Backup wrote them there).
    const platform::HostPath album(path.substr(at.album + 1, at.file - at.album - 1));
    const platform::HostPath file(path.substr(at.file + 1));
    return platform::PathAppendName(platform::PathAppendName(folder, album), file);
}
