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

// What the marker of the folder called name holds.
std::string MarkerText(const std::string& name) {
    return "lodkit Restore work folder " + name + "\n";
}

// Removes the folder name of drive when it is this user's, open to its owner only, its marker proves
// it a restore's, no restore holds its lock and it holds its marker alone; whether it went.
bool RemoveIfLeft(const platform::FolderHandle& drive, const std::string& name) {
    platform::FolderLock lock;
    if (!lock.TryLockIn(drive, name)) return false;
    const platform::FolderHandle& folder = lock.Folder();
    const char* marker = CLKRestoreFolder::kMarker;
    if (!folder.IsOwnPrivate() || !LKHasFolderMarker(folder, marker, MarkerText(name)) ||
        !LKHoldsOnlyMarker(folder, marker))
        return false;
    folder.RemoveFile(marker);
    return drive.Holds(name, folder) && drive.RemoveFolder(name).ok();  // empty ones only
}

}  // namespace

CLKRestoreFolder::CLKRestoreFolder(const std::string& under) {
    // A drive that cannot be opened holds none of its names: the folder's making says why.
    drive_.OpenGiven(under);
    // The folders of its names that ended restores left with their marker alone go first.
    for (int n = 0; n < kTries; ++n) {
        const std::string name = NameAt(kName, n);
        const std::string path = platform::PathAppendName(under, name);
        if (platform::IsFolderItself(path)) {
            if (!RemoveIfLeft(drive_, name)) leftovers_.push_back(path);
        } else if (!platform::PathExists(path)) {
            break;  // each restore took the first free name
        }
    }
    for (int n = 0;; ++n) {
        const std::string name = NameAt(kName, n);
        const std::string path = platform::PathAppendName(under, name);
        platform::Status s = platform::CreatePrivateFolder(path);
        if (s) {
            // Locked before it holds its marker: a start beside it that takes the lock meanwhile
            // finds no marker and leaves it; one that sees the marker cannot take the lock.
            s = lock_.Lock(path);
            const bool made = s && drive_.Holds(name, lock_.Folder());  // still the folder made just now
            if (s && !made) s = platform::Status::FromError(ENOENT);
            if (made) s = LKWriteFolderMarker(lock_.Folder(), kMarker, MarkerText(name));
            if (s) {
                name_ = name;
                path_ = path;
                return;
            }
            // The folder made goes again, whichever step failed.
            if (made) lock_.Folder().RemoveFile(kMarker);
            drive_.RemoveFolder(name);
            lock_.Release();
            ThrowPlatformError<CFileMediaException>(s, CFileMediaCodes::kFolderFailed,
                                                    platform::PathText(path));
        }
        if (s.error() != EEXIST || n + 1 == kTries)
            ThrowPlatformError<CFileMediaException>(s, CFileMediaCodes::kFolderFailed,
                                                    platform::PathText(path));
        // One of its names that another start took meanwhile (not a file or a link).
        const bool known = std::find(leftovers_.begin(), leftovers_.end(), path) != leftovers_.end();
        if (!known && platform::IsFolderItself(path)) leftovers_.push_back(path);
    }
}

CLKRestoreFolder::~CLKRestoreFolder() {
    RemoveFiles();
    const platform::FolderHandle& folder = lock_.Folder();
    folder.RemoveFile(kMarker);
    if (drive_.Holds(name_, folder)) drive_.RemoveFolder(name_);
}

void CLKRestoreFolder::RemoveFiles() {
    // Through the folder itself, whatever its path names now; many are gone already.
    for (const std::string& name : files_) lock_.Folder().RemoveFile(name);
    files_.clear();
}

std::string CLKRestoreFolder::File(const std::string& name) {
    std::string path = platform::PathAppendName(path_, name);
    std::string host;
    // Its name on the host, as the file is made there.
    if (platform::ToHostPath(path, &host)) files_.insert(host.substr(host.rfind('/') + 1));
    return path;
}
