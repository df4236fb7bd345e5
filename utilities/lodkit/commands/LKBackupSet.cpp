#include "LKBackupSet.h"

#include "ShellPath.h"

std::string LKBackupFolder(const std::string& drive) {
    std::string path = drive.size() == 1 ? drive + ":" : drive;
    return platform::PathAppend(platform::PathStripToRoot(path), kBackupFolderName);
}
