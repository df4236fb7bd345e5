#include "commands/CLKCloneFolder.h"

#include <cerrno>
#include <utility>

#include "FileSystem.h"
#include "FileSystemLimits.h"
#include "FolderHandle.h"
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

std::function<void()>& BeforeRemoval() {
    static std::function<void()> seam;
    return seam;
}

// Removes the album folder name of folder, which this program made (its marker and lock prove it),
// when it holds track files and nothing else, as the importer makes it.
void RemoveAlbumFolder(const platform::FolderHandle& folder, const std::string& name) {
    platform::FolderHandle album;
    std::vector<platform::FolderEntry> entries;
    if (!album.OpenIn(folder, name) || !album.List(&entries)) return;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind != platform::FolderEntry::Kind::kFile || !CTrack::IsMediaFileName(entry.name)) return;
    }
    if (BeforeRemoval()) BeforeRemoval()();
    for (const platform::FolderEntry& entry : entries) album.RemoveFile(entry.name);
    folder.RemoveFolder(name);  // empty ones only
}

// Removes the folder name of parent, open as folder, which this program made and no run uses: its
// album folders, then, when only the marker is left, the marker and the folder; whether it went.
bool RemoveWhole(const platform::FolderHandle& parent, const std::string& name,
                 const platform::FolderHandle& folder) {
    std::vector<platform::FolderEntry> entries;
    if (!folder.List(&entries)) return false;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind == platform::FolderEntry::Kind::kFolder) RemoveAlbumFolder(folder, entry.name);
    }
    // The marker stays with what is not this program's.
    if (LKHoldsOnlyMarker(folder, CLKCloneFolder::kMarker)) folder.RemoveFile(CLKCloneFolder::kMarker);
    return parent.Holds(name, folder) && parent.RemoveFolder(name).ok();  // empty ones only
}

}  // namespace

CLKCloneFolder::~CLKCloneFolder() {
    if (!path_.empty()) RemoveWhole(parent_, name_, folder_);
}

platform::Status CLKCloneFolder::Make(const std::string& temp) {
    platform::FolderHandle parent;
    platform::Status s = parent.OpenGiven(temp);
    for (int i = 0; s && i < kTries; ++i) {
        const std::string name = kPrefix + platform::RandomHex(kNameBytes);
        const std::string path = platform::PathAppendName(temp, name);
        s = platform::CreatePrivateFolder(path);
        if (!s && s.error() == EEXIST) continue;
        if (!s) return s;
        s = folder_.OpenIn(parent, name);  // the folder made just now, not a link put in its place
        // Locked before it holds its marker: a run that sees the marker and takes the lock knows
        // that the folder's maker has ended. On a file system that keeps no locks it goes on
        // unlocked, and no other run takes it for a leftover.
        if (s) s = folder_.Lock(true);
        if (!s && platform::KeepsNoLocks(s.error())) s = platform::Status();
        if (s) s = LKWriteFolderMarker(folder_, kMarker, MarkerText(name));
        if (!s) {
            if (!folder_.IsOpen() || !RemoveWhole(parent, name, folder_)) parent.RemoveFolder(name);
            folder_.Close();
            return s;
        }
        parent_ = std::move(parent);
        name_ = name;
        path_ = path;
        return s;
    }
    return s;
}

std::vector<std::string> CLKCloneFolder::RemoveLeftovers(const std::string& temp,
                                                         std::vector<std::string>* foreign) {
    std::vector<std::string> removed;
    foreign->clear();
    platform::FolderHandle parent;
    std::vector<platform::FolderEntry> entries;
    if (!parent.OpenGiven(temp) || !parent.List(&entries)) return removed;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind != platform::FolderEntry::Kind::kFolder || !IsFolderName(entry.name)) continue;
        const std::string path = platform::PathAppendName(temp, entry.name);
        platform::FolderLock lock;
        if (!lock.TryLockIn(parent, entry.name)) continue;  // its run goes on (or it is no folder of ours)
        const platform::FolderHandle& folder = lock.Folder();
        if (!folder.IsOwnPrivate() || !LKHasFolderMarker(folder, kMarker, MarkerText(entry.name))) {
            foreign->push_back(path);
            continue;
        }
        if (RemoveWhole(parent, entry.name, folder)) removed.push_back(path);
    }
    return removed;
}

void CLKCloneFolder::SetBeforeRemoval(std::function<void()> seam) {
    BeforeRemoval() = std::move(seam);
}
