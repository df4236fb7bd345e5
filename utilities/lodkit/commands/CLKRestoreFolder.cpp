#include "commands/CLKRestoreFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "FileSystem.h"
#include "FolderLock.h"
#include "PathText.h"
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

// Removes the folder at path when it is empty and no restore holds its lock; whether it went.
bool RemoveIfLeftEmpty(const std::string& path) {
    platform::FolderLock lock;
    return lock.TryLock(path) && lock.Names(path) && platform::RemoveFolder(path).ok();  // empty ones only
}

}  // namespace

CLKRestoreFolder::CLKRestoreFolder(const std::string& under) {
    const std::string plain = platform::PathAppendName(under, kName);
    // The empty folders of its names that no restore holds go first: they hold nothing to lose.
    for (int n = 0; n < kTries; ++n) {
        const std::string path = NameAt(plain, n);
        if (platform::IsFolderItself(path)) {
            if (!RemoveIfLeftEmpty(path)) leftovers_.push_back(path);
        } else if (!platform::PathExists(path)) {
            break;  // each restore took the first free name
        }
    }
    for (int n = 0;; ++n) {
        const std::string path = NameAt(plain, n);
        platform::Status s = platform::CreatePrivateFolder(path);
        // Locked as soon as made: a start beside it that takes the lock first finds it empty and
        // removes it, and this one goes on to the next name.
        if (s && lock_.TryLock(path) && lock_.Names(path)) {
            path_ = path;
            return;
        }
        lock_.Release();
        if (s) s = platform::Status::FromError(EEXIST);  // taken by another start at once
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
