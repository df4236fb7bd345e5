/*
 * Keeps track media in local files and lays out their folders through a process-wide registry
 * guarded by one mutex. A unique BuildPath picks a free album folder, skipping names that exist or
 * are reserved, and records its choice. Later calls for the same base and title without unique
 * reuse that folder. MakeAlbumFolder registers every folder it creates, and Delete removes only
 * such a registered folder, once it is empty. ReserveName and ReleaseNames bracket a period during
 * which certain names under a base are kept free.
 */
#include "media/CFileMedia.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "File.h"
#include "FileSystem.h"
#include "PathText.h"
#include "ShellPath.h"
#include "media/CFileMediaException.h"
#include "messages/LKPlatformError.h"

namespace {

// The characters replaced by SanitiseName, besides the control characters and DEL.
constexpr const char* kBadCharacters = "?<>:/\\|*\"";

// The album folders this process made, the folder each (base, folder name) was last given by a
// unique BuildPath, so that the album's later tracks go into that same folder, and the names kept
// free under each base.
struct AlbumFolders {
    // Guards all three maps; every function that touches them takes this lock.
    std::mutex mutex;
    // Folders created through MakeAlbumFolder that still exist as far as this process knows.
    std::set<std::string> made;
    // Maps (base, sanitised folder name) to the full path that the last unique BuildPath chose.
    std::map<std::pair<std::string, std::string>, std::string> chosen;
    // For each base, the names a unique folder must not take; duplicates are kept.
    std::map<std::string, std::vector<std::string>> reserved;
};

// A function-local static, built on first use.
AlbumFolders& Folders() {
    static AlbumFolders folders;
    return folders;
}

// Takes the first count bytes; a shorter text comes back whole.
std::string FirstCharacters(const std::string& text, size_t count) {
    return text.substr(0, count);
}

// Whether name is kept free under base.
bool IsReserved(const std::string& base, const std::string& name) {
    AlbumFolders& folders = Folders();
    std::lock_guard<std::mutex> lock(folders.mutex);
    auto it = folders.reserved.find(base);
    if (it == folders.reserved.end()) return false;
    for (const std::string& kept : it->second) {
        if (platform::PathNamesEqual(kept, name)) return true;
    }
    return false;
}

}  // namespace

bool CFileMedia::SizeIfKnown(uint64_t* size) const {
    *size = 0;
    return !FileName.empty() && platform::GetFileSize(FileName, size).ok();
}

uint64_t CFileMedia::GetSize() {
    if (FileName.empty()) throw CFileMediaException(CFileMediaCodes::kNoNameForSize, false);
    uint64_t size = 0;
    platform::Status s = platform::GetFileSize(FileName, &size);
    // EOVERFLOW selects kSizeRead; any other failure selects kSizeAccess.
    if (!s)
        ThrowPlatformError<CFileMediaException>(
            s, s.error() == EOVERFLOW ? CFileMediaCodes::kSizeRead : CFileMediaCodes::kSizeAccess,
            platform::PathText(FileName));
    return size;
}

void CFileMedia::Delete() {
    if (FileName.empty()) throw CFileMediaException(CFileMediaCodes::kNoNameForDelete, false);
    platform::Status s = platform::DeleteFile(FileName);
    // The folder is tried even when the delete failed, and only then is the failure thrown.
    RemoveFolderIfEmpty();
    if (!s)
        ThrowPlatformError<CFileMediaException>(s, CFileMediaCodes::kDeleteFailed,
                                                platform::PathText(FileName));
}

void CFileMedia::RemoveFolderIfEmpty() {
    std::string folder = platform::PathRemoveFileSpec(FileName);
    AlbumFolders& folders = Folders();
    std::lock_guard<std::mutex> lock(folders.mutex);
    // Folders this process did not register are never touched.
    if (folders.made.count(folder) == 0) return;
    // The entry is erased only when removal succeeds, so a folder that is still in place stays
    // registered for a later attempt.
    if (platform::RemoveFolder(folder)) folders.made.erase(folder);
}

platform::Status CFileMedia::MakeAlbumFolder(const std::string& folder) {
    platform::Status s = platform::CreateFolder(folder);
    // Only a folder that CreateFolder made is registered.
    if (!s) return s;
    AlbumFolders& folders = Folders();
    std::lock_guard<std::mutex> lock(folders.mutex);
    folders.made.insert(folder);
    return s;
}

void CFileMedia::BuildPath(const std::string& base, const std::string& folder, const std::string& name,
                           const std::string& ext, bool unique) {
    const std::string folderName = FolderName(folder);
    std::string fileName = FirstCharacters(name, kMaxNameLength);
    SanitiseName(fileName);
    // The check runs before any folder is made, so a name that is too long throws without side
    // effects.
    if (base.size() + folderName.size() + fileName.size() + ext.size() + 4 > platform::kMaxPath) {
        throw CFileMediaException(CFileMediaCodes::kTooLong, false);
    }
    const std::string plain = platform::PathAppendName(base, folderName);
    // The key uses the sanitised name, so titles that sanitise alike share one entry.
    const auto key = std::make_pair(base, folderName);
    std::string path = plain;
    if (unique) {
        std::string name = folderName;
        // Tries the plain path first. If "Abbey Road" exists, it tries "Abbey Road(1)", then
        // "Abbey Road(2)" and so on, with no blank before the suffix, until a path is neither
        // present nor reserved.
        for (int n = 1; platform::PathExists(path) || IsReserved(base, name); ++n) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "(%d)", n);
            name = folderName + suffix;
            path = plain + suffix;
        }
        // When creation fails, chosen keeps its earlier entry for this key.
        platform::Status s = MakeAlbumFolder(path);
        if (!s)
            ThrowPlatformError<CFileMediaException>(s, CFileMediaCodes::kFolderFailed,
                                                    platform::PathText(path));
        AlbumFolders& folders = Folders();
        std::lock_guard<std::mutex> lock(folders.mutex);
        // Replaces any earlier choice, so non-unique calls go to the newest folder.
        folders.chosen[key] = path;
    } else {
        {
            AlbumFolders& folders = Folders();
            std::lock_guard<std::mutex> lock(folders.mutex);
            auto it = folders.chosen.find(key);
            // Without an earlier unique call for this key, the plain path is used.
            if (it != folders.chosen.end()) path = it->second;
        }
        if (!platform::IsFolder(path)) MakeAlbumFolder(path);  // usually there already
    }
    // For example, base, "Abbey Road(1)", "Come Together" and ext give base\Abbey Road(1)\Come
    // Together plus ext.
    FileName = platform::PathAddExtension(platform::PathAppendName(path, fileName), ext);
}

void CFileMedia::ReserveName(const std::string& base, const std::string& name) {
    AlbumFolders& folders = Folders();
    std::lock_guard<std::mutex> lock(folders.mutex);
    folders.reserved[base].push_back(name);
}

void CFileMedia::ReleaseNames(const std::string& base) {
    AlbumFolders& folders = Folders();
    std::lock_guard<std::mutex> lock(folders.mutex);
    // Releases every name reserved under base at once.
    folders.reserved.erase(base);
}

void CFileMedia::CreatePlaceholder(uint32_t size) {
    if (!FileName.empty()) {
        std::string folder = platform::PathRemoveFileSpec(FileName);
        // Not an album folder of its own: deleting the placeholder leaves this folder alone.
        if (!folder.empty() && !platform::IsFolder(folder)) platform::CreateFolder(folder);
    } else {
        std::string temp;
        // When no temporary file can be made, FileName stays empty.
        if (!platform::CreateTempFile("lod", &temp)) return;
        FileName = temp;
    }
    platform::File file;
    if (!file.Create(FileName)) return;
    // Writes zeros in 64 KiB pieces: 16000 bytes take one write, 100000 bytes take 65536 and then
    // 34464, and a size of 0 leaves an empty file.
    std::vector<char> zeros(64 * 1024, '\0');
    for (uint64_t left = size; left > 0;) {
        size_t n = left < zeros.size() ? static_cast<size_t>(left) : zeros.size();
        size_t put = 0;
        // The first failed write ends the loop, leaving a shorter file.
        if (!file.Write(zeros.data(), n, &put)) return;
        left -= n;
    }
}

void CFileMedia::SanitiseName(std::string& text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above are left unchanged, so UTF-8 text keeps its letters.
        if (byte < 0x20 || byte == 0x7F || std::strchr(kBadCharacters, c) != nullptr) c = '_';
    }
    // Only the last character changes: "Vol. 2." becomes "Vol. 2_", and "a.." becomes "a._".
    if (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.back() = '_';
}

bool CFileMedia::IsSanitised(const std::string& text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || std::strchr(kBadCharacters, c) != nullptr) return false;
    }
    // An empty text counts as sanitised.
    return text.empty() || (text.back() != '.' && text.back() != ' ');
}

std::string CFileMedia::FolderName(const std::string& folder) {
    // Cut to 50 bytes before cleaning, so the cut never removes a replaced character's '_'.
    std::string name = FirstCharacters(folder, kMaxNameLength);
    SanitiseName(name);
    // An empty title would put the files straight into the base folder (and "(n)" beside it).
    if (name.empty()) name = "_";
    return name;
}
