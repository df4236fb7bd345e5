#include "commands/CLKRestoreFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "FileSystem.h"
#include "FolderLock.h"
#include "PathText.h"
#include "ShellPath.h"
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

// What the marker of the folder at path holds.
std::string MarkerText(const std::string& path) {
    return "lodkit Restore work folder " + std::string(platform::PathFindFileName(path)) + "\n";
}

// Removes the folder at path when its marker proves it a restore's, no restore holds its lock and it
// holds its marker alone; whether it went.
bool RemoveIfLeft(const std::string& path) {
    platform::FolderLock lock;
    if (!lock.TryLock(path) || !lock.Names(path)) return false;
    const char* marker = CLKRestoreFolder::kMarker;
    if (!LKHasFolderMarker(path, marker, MarkerText(path)) || !LKHoldsOnlyMarker(path, marker)) return false;
    platform::DeleteFile(platform::PathAppendName(path, marker));
    return platform::RemoveFolder(path).ok();  // empty ones only
}

}  // namespace

CLKRestoreFolder::CLKRestoreFolder(const std::string& under) {
    const std::string plain = platform::PathAppendName(under, kName);
    // The folders of its names that ended restores left with their marker alone go first.
    for (int n = 0; n < kTries; ++n) {
        const std::string path = NameAt(plain, n);
        if (platform::IsFolderItself(path)) {
            if (!RemoveIfLeft(path)) leftovers_.push_back(path);
        } else if (!platform::PathExists(path)) {
            break;  // each restore took the first free name
        }
    }
    for (int n = 0;; ++n) {
        const std::string path = NameAt(plain, n);
        platform::Status s = platform::CreatePrivateFolder(path);
        if (s) {
            // Locked before it holds its marker: a start beside it that takes the lock meanwhile
            // finds no marker and leaves it; one that sees the marker cannot take the lock.
            s = lock_.Lock(path);
            const bool made = s && lock_.Names(path);  // still the folder made just now
            if (s && !made) s = platform::Status::FromError(ENOENT);
            if (made) s = LKWriteFolderMarker(path, kMarker, MarkerText(path));
            if (s) {
                path_ = path;
                return;
            }
            lock_.Release();
            if (made) platform::RemoveFolder(path);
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
    platform::DeleteFile(platform::PathAppendName(path_, kMarker));
    platform::RemoveFolder(path_);
}

void CLKRestoreFolder::RemoveFiles() {
    for (const std::string& file : files_) platform::DeleteFile(file);  // many are gone already
    files_.clear();
}

std::string CLKRestoreFolder::File(const std::string& name) {
    std::string path = platform::PathAppendName(path_, name);
    files_.insert(path);
    return path;
}
