#include "commands/CLKCloneFolder.h"

#include <cerrno>
#include <utility>

#include "FolderHandle.h"
#include "FolderList.h"
#include "PathText.h"
#include "Random.h"
#include "media/LKTrackFileName.h"

namespace {

// How many random names Make tries before it gives up.
constexpr int kTries = 100;
// The random bytes of a name, two hex digits each.
constexpr std::size_t kNameBytes = 8;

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
// when it holds track files and nothing else, as the importer makes it: files of the names of
// LKTrackFileName.h, the rule that CTrack::MakeMediaPath makes them by.
void RemoveAlbumFolder(const platform::FolderHandle& folder, const std::string& name) {
    platform::FolderHandle album;
    std::vector<platform::FolderEntry> entries;
    if (!album.OpenIn(folder, name) || !album.List(&entries)) return;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind != platform::FolderEntry::Kind::kFile || !LKIsTrackFileName(entry.name)) return;
    }
    if (BeforeRemoval()) BeforeRemoval()();
    for (const platform::FolderEntry& entry : entries) album.RemoveFile(entry.name);
    folder.RemoveFolder(name);  // empty ones only
}

// Removes the album folders of folder, which this program made and no run uses.
void RemoveAlbumFolders(const platform::FolderHandle& folder) {
    std::vector<platform::FolderEntry> entries;
    if (!folder.List(&entries)) return;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind == platform::FolderEntry::Kind::kFolder) RemoveAlbumFolder(folder, entry.name);
    }
}

}  // namespace

CLKCloneFolder::~CLKCloneFolder() {
    if (!work_.IsMade()) return;
    RemoveAlbumFolders(work_.Folder());
    work_.Remove();
}

platform::Status CLKCloneFolder::Make(const std::string& temp) {
    platform::Status s;
    for (int i = 0; i < kTries; ++i) {
        s = work_.Make(temp, kPrefix + platform::RandomHex(kNameBytes));
        if (s || s.error() != EEXIST) return s;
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
        switch (LKWorkFolder::Prove(kKind, parent, entry.name, &lock)) {
            case LKWorkFolder::Found::kInUse:
                break;
            case LKWorkFolder::Found::kNotOurs:
                foreign->push_back(path);
                break;
            case LKWorkFolder::Found::kOurs:
                RemoveAlbumFolders(lock.Folder());
                if (LKWorkFolder::RemoveEmpty(kKind, parent, entry.name, lock.Folder()))
                    removed.push_back(path);
                break;
        }
    }
    return removed;
}

void CLKCloneFolder::SetBeforeRemoval(std::function<void()> seam) {
    BeforeRemoval() = std::move(seam);
}
