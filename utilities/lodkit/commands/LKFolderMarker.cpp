/*
 * Writes and checks the marker file of a work folder, each time through the folder's open handle
 * rather than a path.
 */
#include "commands/LKFolderMarker.h"

#include <vector>

#include "FolderList.h"

platform::Status LKWriteFolderMarker(const platform::FolderHandle& folder, const char* marker,
                                     const std::string& text) {
    return folder.CreateFile(marker, text);
}

bool LKHasFolderMarker(const platform::FolderHandle& folder, const char* marker, const std::string& text) {
    std::string read;
    // One byte more: a longer file is no marker.
    return folder.ReadFile(marker, text.size() + 1, &read) && read == text;
}

bool LKHoldsOnlyMarker(const platform::FolderHandle& folder, const char* marker) {
    std::vector<platform::FolderEntry> entries;
    // True only when the folder lists and its single entry is a regular file named marker; a
    // listing failure gives false.
    return folder.List(&entries) && entries.size() == 1 &&
           entries[0].name == platform::HostPath::FromText(marker) &&
           entries[0].kind == platform::FolderEntry::Kind::kFile;
}
