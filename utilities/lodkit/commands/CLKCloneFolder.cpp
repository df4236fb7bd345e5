#include "commands/CLKCloneFolder.h"

#include <cerrno>

#include "File.h"
#include "FileSystem.h"
#include "FolderList.h"
#include "PathText.h"
#include "Random.h"
#include "commands/LKFolderMarker.h"
#include "media/CTrack.h"

namespace {

// How many random names Make tries before it gives up.
constexpr int kTries = 100;
// The random bytes of a name, two hex digits each.
constexpr std::size_t kNameBytes = 8;

// What the marker of the folder called name holds.
std::string MarkerText(const std::string& name) {
    return "lodkit Clone work folder " + name + "\n";
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Whether name is of the form Make gives.
bool IsFolderName(const std::string& name) {
    const std::string prefix = CLKCloneFolder::kPrefix;
    if (name.size() != prefix.size() + 2 * kNameBytes || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (!IsHexDigit(name[i])) return false;
    }
    return true;
}

// Removes the album folder at path, which lies in a folder this program made (its marker and lock
// prove it), when it holds track files and nothing else, as the importer makes it.
void RemoveAlbumFolder(const std::string& path) {
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(path, &entries)) return;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind != platform::FolderEntry::Kind::kFile || !CTrack::IsMediaFileName(entry.name)) return;
    }
    for (const platform::FolderEntry& entry : entries)
        platform::DeleteFile(platform::PathAppendName(path, entry.name));
    platform::RemoveFolder(path);
}

// Removes from the folder at path, which this program made and no run uses, its album folders,
// then, when only the marker is left, the marker and the folder; whether the folder went.
bool RemoveContents(const std::string& path) {
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(path, &entries)) return false;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind == platform::FolderEntry::Kind::kFolder)
            RemoveAlbumFolder(platform::PathAppendName(path, entry.name));
    }
    // The marker stays with what is not this program's.
    if (LKHoldsOnlyMarker(path, CLKCloneFolder::kMarker))
        platform::DeleteFile(platform::PathAppendName(path, CLKCloneFolder::kMarker));
    return platform::RemoveFolder(path).ok();  // empty ones only
}

}  // namespace

CLKCloneFolder::~CLKCloneFolder() {
    if (!path_.empty()) RemoveContents(path_);
}

platform::Status CLKCloneFolder::Make(const std::string& temp, std::string* tried) {
    platform::Status s;
    for (int i = 0; i < kTries; ++i) {
        const std::string name = kPrefix + platform::RandomHex(kNameBytes);
        const std::string path = platform::PathAppendName(temp, name);
        *tried = path;
        s = platform::CreatePrivateFolder(path);
        if (!s && s.error() == EEXIST) continue;
        if (!s) return s;
        // Locked before it holds its marker: a run that sees the marker and takes the lock knows
        // that the folder's maker has ended.
        s = lock_.Lock(path);
        if (s) s = LKWriteFolderMarker(path, kMarker, MarkerText(name));
        if (!s) {
            lock_.Release();
            RemoveContents(path);
            return s;
        }
        path_ = path;
        return s;
    }
    return s;
}

std::vector<std::string> CLKCloneFolder::RemoveLeftovers(const std::string& temp) {
    std::vector<std::string> removed;
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(temp, &entries)) return removed;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind != platform::FolderEntry::Kind::kFolder || !IsFolderName(entry.name)) continue;
        const std::string path = platform::PathAppendName(temp, entry.name);
        platform::FolderLock lock;
        if (!lock.TryLock(path)) continue;  // its run goes on (or it is no folder of ours)
        if (!lock.Names(path) || !LKHasFolderMarker(path, kMarker, MarkerText(entry.name))) continue;
        if (RemoveContents(path)) removed.push_back(path);
    }
    return removed;
}
