#include "FolderList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "Drive.h"

namespace platform {
namespace {

FolderEntry::Kind KindOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return FolderEntry::Kind::kFolder;
    if (S_ISREG(st.st_mode) && st.st_nlink == 1) return FolderEntry::Kind::kFile;
    return FolderEntry::Kind::kOther;
}

}  // namespace

Status ListFolder(const std::string& path, std::vector<FolderEntry>* entries) {
    entries->clear();
    HostPath host;
    Status s = ToHostPath(path, &host);
    return s ? ListFolder(host, entries) : s;
}

Status ListFolder(const HostPath& host, std::vector<FolderEntry>* entries) {
    entries->clear();
    if (host.HoldsZeroByte()) return Status::FromError(EINVAL);
    Status s;
    const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Status::LastError();
    DIR* dir = ::fdopendir(fd);  // owns fd from here
    if (dir == nullptr) {
        s = Status::LastError();
        ::close(fd);
        return s;
    }
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (d == nullptr) break;
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        FolderEntry entry;
        entry.name = HostPath(d->d_name);
        struct stat st;
        if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) entry.kind = KindOf(st);
        entries->push_back(std::move(entry));
    }
    s = errno != 0 ? Status::LastError() : Status();
    ::closedir(dir);
    if (!s) entries->clear();
    return s;
}

}  // namespace platform
