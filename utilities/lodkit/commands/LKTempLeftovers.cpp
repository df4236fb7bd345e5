#include "commands/LKTempLeftovers.h"

#include <set>
#include <string>
#include <vector>

#include "Drive.h"
#include "FileSystem.h"
#include "FolderList.h"
#include "PathText.h"
#include "media/CFileMedia.h"
#include "media/CTrack.h"

namespace {

// How many "(n)" folders of one title are looked at, at most.
constexpr int kMostSuffixes = 1000;

// Removes the folder at path when it holds one track file at least and nothing else.
bool RemoveIfLeft(const std::string& path) {
    std::string host;
    if (!platform::ToHostPath(path, &host)) return false;
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(host, &entries) || entries.empty()) return false;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind != platform::FolderEntry::Kind::kFile || !CTrack::IsMediaFileName(entry.name))
            return false;
    }
    for (const platform::FolderEntry& entry : entries) platform::DeleteFile(host + "/" + entry.name);
    return platform::RemoveFolder(host).ok();
}

}  // namespace

int LKRemoveLeftAlbumFolders(const std::string& temp, const CAlbumList& albums) {
    std::set<std::string> names;
    for (const CAlbum& album : albums) names.insert(CFileMedia::FolderName(album.GetTitle()));
    int removed = 0;
    for (const std::string& name : names) {
        const std::string plain = platform::PathAppendName(temp, name);
        removed += RemoveIfLeft(plain) ? 1 : 0;
        for (int n = 1; n <= kMostSuffixes; ++n) {
            const std::string path = plain + "(" + std::to_string(n) + ")";
            if (!platform::PathExists(path)) break;  // a unique folder takes the first free number
            removed += RemoveIfLeft(path) ? 1 : 0;
        }
    }
    return removed;
}
