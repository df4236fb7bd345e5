#include "commands/LKFolderMarker.h"

#include <vector>

#include "File.h"
#include "FolderList.h"
#include "PathText.h"

platform::Status LKWriteFolderMarker(const std::string& folder, const char* marker, const std::string& text) {
    platform::File file;
    platform::Status s = file.CreateNew(platform::PathAppendName(folder, marker));
    std::size_t put = 0;
    if (s) s = file.Write(text.data(), text.size(), &put);
    if (s) s = file.Close();
    return s;
}

bool LKHasFolderMarker(const std::string& folder, const char* marker, const std::string& text) {
    platform::File file;
    if (!file.OpenRegular(folder, marker)) return false;
    std::string read(text.size() + 1, '\0');  // one byte more: a longer file is no marker
    std::size_t got = 0;
    if (!file.Read(&read[0], read.size(), &got)) return false;
    read.resize(got);
    return read == text;
}

bool LKHoldsOnlyMarker(const std::string& folder, const char* marker) {
    std::vector<platform::FolderEntry> entries;
    return platform::ListFolder(folder, &entries) && entries.size() == 1 &&
           entries[0].name == platform::HostPath::FromText(marker) &&
           entries[0].kind == platform::FolderEntry::Kind::kFile;
}
