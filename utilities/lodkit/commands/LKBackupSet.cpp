#include "LKBackupSet.h"

#include "LKDriveText.h"
#include "ShellPath.h"

std::string LKBackupFolder(const std::string& drive) {
    return platform::PathAppend(platform::PathStripToRoot(LKDriveText(drive)), kBackupFolderName);
}

bool LKSplitSetPath(const std::string& path, const std::string& setFolder, std::string* folder,
                    std::string* relative) {
    auto below = [&](const std::string& base) {
        if (base.empty() || path.size() <= base.size() + 1 || path.compare(0, base.size(), base) != 0)
            return false;
        const char next = path[base.size()];
        if (platform::IsHostPath(base) ? next != '/' : !platform::IsSeparator(next)) return false;
        *folder = base;
        *relative = path.substr(base.size() + 1);
        return true;
    };
    return (platform::HasDriveLetter(path) && below(LKBackupFolder(path.substr(0, 2)))) || below(setFolder);
}
