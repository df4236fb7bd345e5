#include "LKBackupSet.h"

#include "LKDriveText.h"
#include "ShellPath.h"

std::string LKBackupFolder(const std::string& drive) {
    return platform::PathAppend(platform::PathStripToRoot(LKDriveText(drive)), kBackupFolderName);
}
