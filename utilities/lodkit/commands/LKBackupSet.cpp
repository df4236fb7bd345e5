/*
 * Maps a drive text to its backup folder, and splits a set's file path into the folder it is
 * opened from and the path below it.
 */
#include "commands/LKBackupSet.h"

#include <string_view>

#include "ShellPath.h"
#include "commands/LKDriveText.h"

std::string LKBackupFolder(const std::string& drive) {
    return platform::PathAppend(platform::PathStripToRoot(LKDriveText(drive)), kBackupFolderName);
}

bool LKSplitSetPath(const std::string& path, std::string* root, std::string* relative) {
    const std::string_view folder = kBackupFolderName;
    const bool host = platform::IsHostPath(path);
    // Whether path holds, from at on, the backup folder's name, a separator and something after.
    auto folderAt = [&](size_t at) {
        const size_t next = at + folder.size();
        // The size test requires at least one character after the separator, so the folder name
        // alone or with a trailing separator is refused.
        return path.size() > next + 1 && path.compare(at, folder.size(), folder) == 0 &&
               (host ? path[next] == '/' : platform::IsSeparator(path[next]));
    };
    size_t at = std::string::npos;
    if (host) {
        for (size_t slash = path.find('/'); slash != std::string::npos && at == std::string::npos;
             slash = path.find('/', slash + 1)) {
            if (folderAt(slash + 1)) at = slash + 1;
        }
        if (at == std::string::npos) return false;
        *root = at == 1 ? "/" : path.substr(0, at - 1);
    } else {
        const bool network =
            path.size() >= 2 && platform::IsSeparator(path[0]) && platform::IsSeparator(path[1]);
        *root = platform::PathStripToRoot(path);
        // "E:x" is relative to the drive's current folder, which the program does not know.
        const bool driveRelative = platform::HasDriveLetter(*root) && root->size() == 2;
        if (network || driveRelative || !folderAt(root->size())) return false;
        at = root->size();
    }
    *relative = path.substr(at);
    return true;
}
