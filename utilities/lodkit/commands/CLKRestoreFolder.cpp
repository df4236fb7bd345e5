#include "commands/CLKRestoreFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "Drive.h"
#include "FileSystem.h"
#include "FolderHandle.h"
#include "FolderLock.h"
#include "PathText.h"
#include "commands/LKFolderMarker.h"
#include "media/CFileMediaException.h"
#include "messages/LKPlatformError.h"

namespace {

// How many names are tried before the folder counts as impossible to make.
constexpr int kTries = 1000;

// The folder's n-th name: plain, then plain with "(n)".
std::string NameAt(const std::string& plain, int n) {
    if (n == 0) return plain;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "(%d)", n);
    return plain + suffix;
}

}  // namespace

CLKRestoreFolder::CLKRestoreFolder(const std::string& under) : work_(kKind) {
    RemoveLeftovers_(under);
    std::string tried;
    const platform::Status s = Make_(under, &tried);
    if (!s)
        ThrowPlatformError<CFileMediaException>(s, CFileMediaCodes::kFolderFailed, platform::PathText(tried));
}

CLKRestoreFolder::~CLKRestoreFolder() {
    RemoveFiles();
    work_.Remove();
}

bool CLKRestoreFolder::RemoveIfLeft_(const platform::FolderHandle& drive, const std::string& name) {
    platform::FolderLock lock;
    return LKWorkFolder::Prove(kKind, drive, name, &lock) == LKWorkFolder::Found::kOurs &&
           LKHoldsOnlyMarker(lock.Folder(), kMarker) &&
           LKWorkFolder::RemoveEmpty(kKind, drive, name, lock.Folder());
}

void CLKRestoreFolder::RemoveLeftovers_(const std::string& under) {
    // A drive that cannot be opened holds none of its names: the folder's making says why.
    platform::FolderHandle drive;
    drive.OpenGiven(under);
    for (int n = 0; n < kTries; ++n) {
        const std::string name = NameAt(kName, n);
        const std::string path = platform::PathAppendName(under, name);
        if (platform::IsFolderItself(path)) {
            if (!RemoveIfLeft_(drive, name)) leftovers_.push_back(path);
        } else if (!platform::PathExists(path)) {
            break;  // each restore took the first free name
        }
    }
}

platform::Status CLKRestoreFolder::Make_(const std::string& under, std::string* tried) {
    for (int n = 0;; ++n) {
        const std::string name = NameAt(kName, n);
        *tried = platform::PathAppendName(under, name);
        const platform::Status s = work_.Make(under, name);
        if (s || s.error() != EEXIST || n + 1 == kTries) return s;
        // One of its names that another start took meanwhile (not a file or a link).
        const bool known = std::find(leftovers_.begin(), leftovers_.end(), *tried) != leftovers_.end();
        if (!known && platform::IsFolderItself(*tried)) leftovers_.push_back(*tried);
    }
}

void CLKRestoreFolder::RemoveFiles() {
    // Through the folder itself, whatever its path names now; many are gone already.
    for (const std::string& name : files_) work_.Folder().RemoveFile(name);
    files_.clear();
}

std::string CLKRestoreFolder::File(const std::string& name) {
    std::string path = platform::PathAppendName(GetPath(), name);
    std::string host;
    // Its name on the host, as the file is made there.
    if (platform::ToHostPath(path, &host)) files_.insert(host.substr(host.rfind('/') + 1));
    return path;
}
