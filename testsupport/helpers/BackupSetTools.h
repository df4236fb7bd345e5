// Tools for the tests of backup sets, shared by the command tests and the end-to-end tests: small
// libraries of known sizes, readers and writers that encrypt with the reference cipher, apart from
// the code under test, listings of a folder's files, and a watch on folders that must not change.
// No state but the watch's; the test thread.
#pragma once

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ReferenceCipher.h"
#include "SimLibrary.h"
#include "TempFolder.h"
#include "backupset/CBackupXML.h"
#include "media/CAlbumList.h"

// Watches folders, and every folder below them (reached through no link), for anything changing
// in them: a file or folder made, written, changed in its attributes, moved or removed. Reading
// changes nothing. The test thread.
class FolderWatch {
  public:
    explicit FolderWatch(const std::vector<std::string>& folders)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const std::string& folder : folders) {
            Watch(folder);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
                if (entry.is_directory() && !entry.is_symlink()) Watch(entry.path().string());
            }
        }
    }
    ~FolderWatch() { ::close(fd_); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // What changed since the watch began, in order: the path, and the change's inotify mask.
    std::vector<std::string> Changes() {
        std::vector<std::string> changes;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                changes.push_back(folders_[event->wd] + "/" + (event->len > 0 ? event->name : "") + " " +
                                  std::to_string(event->mask));
                at += sizeof(inotify_event) + event->len;
            }
        }
        return changes;
    }

  private:
    void Watch(const std::string& folder) {
        const uint32_t changes = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW;
        const int wd = inotify_add_watch(fd_, folder.c_str(), changes);
        EXPECT_GE(wd, 0) << folder;
        folders_[wd] = folder;
    }

    int fd_;                              // the inotify instance
    std::map<int, std::string> folders_;  // each watch's folder
};

// length bytes that differ for every album and track.
inline std::string TrackBytes(int album, int track, uint32_t length) {
    std::string out(length, '\0');
    uint32_t x = static_cast<uint32_t>(album * 7919 + track * 104729);
    for (char& c : out) {
        x = x * 1103515245 + 12345;
        c = static_cast<char>(x >> 16);
    }
    return out;
}

// A library of albums "Album 1" ... (CDDB ids "cd00000<i>") of tracks "T1" ... of format 3 (Type 1,
// 16000 bytes a second), seconds long, each with bytes bytes of its own (TrackBytes).
inline orvosim::SimLibrary SmallLibrary(int albums, int tracks, uint32_t bytes, uint32_t seconds = 1) {
    orvosim::SimLibrary lib;
    uint32_t artist = lib.createArtist("Artist");
    for (int i = 1; i <= albums; ++i) {
        uint32_t album =
            lib.createAlbum("Album " + std::to_string(i), "cd00000" + std::to_string(i), "Rock", "", artist);
        for (int j = 1; j <= tracks; ++j)
            lib.addTrack(album, "T" + std::to_string(j), 3, seconds, TrackBytes(i, j, bytes));
    }
    return lib;
}

// Every file and folder under host folder, by path relative to it, with a file's bytes.
inline std::map<std::string, std::string> FilesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string relative = std::filesystem::relative(entry.path(), folder).string();
        files[relative] = entry.is_regular_file() ? TempFolder::Read(entry.path().string()) : "<folder>";
    }
    return files;
}

// The names of the files and folders directly in host folder, sorted.
inline std::vector<std::string> EntryNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes of the file at host path, decrypted with password.
inline std::string DecryptedFile(const std::string& host, const std::string& password) {
    return reference::Rc4(reference::PasswordKey(password), TempFolder::Read(host));
}

// bytes encrypted with password.
inline std::string Encrypted(const std::string& bytes, const std::string& password) {
    return reference::Rc4(reference::PasswordKey(password), bytes);
}

// The albums of the encrypted catalogue at host path; plain is a host path it may write.
inline CAlbumList ReadEncryptedCatalogue(const std::string& host, const std::string& password,
                                         const std::string& plain) {
    TempFolder::Write(plain, DecryptedFile(host, password));
    CBackupXML xml;
    xml.Initialise();
    xml.LoadDocument(plain);
    CAlbumList albums;
    xml.ReadAlbums(albums);
    return albums;
}
