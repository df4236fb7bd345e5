#include "commands/CLKRestoreFolder.h"

#include <cerrno>
#include <cstdio>

#include "FileSystem.h"
#include "PathText.h"
#include "media/CFileMediaException.h"
#include "messages/LKPlatformError.h"

namespace {

// How many names are tried before the folder counts as impossible to make.
constexpr int kTries = 1000;

}  // namespace

CLKRestoreFolder::CLKRestoreFolder(const std::string& under) {
    const std::string plain = platform::PathAppendName(under, kName);
    for (int n = 0;; ++n) {
        std::string path = plain;
        if (n > 0) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "(%d)", n);
            path += suffix;
        }
        platform::Status s = platform::CreatePrivateFolder(path);
        if (s) {
            path_ = path;
            return;
        }
        if (s.error() != EEXIST || n + 1 == kTries)
            ThrowPlatformError<CFileMediaException>(s, CFileMediaCodes::kFolderFailed,
                                                    platform::PathText(path));
        if (platform::IsFolder(path)) leftovers_.push_back(path);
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
