#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Drive.h"

namespace platform {

FolderLock::~FolderLock() {
    Release();
}

Status FolderLock::TryLock(const std::string& path) {
    return Take(path, false);
}

Status FolderLock::Lock(const std::string& path) {
    return Take(path, true);
}

Status FolderLock::Take(const std::string& path, bool wait) {
    std::string host;
    Status s = ToHostPath(path, &host);
    if (!s) return s;
    const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Status::LastError();
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        Status failure = Status::LastError();
        ::close(fd);
        return failure;
    }
    fd_ = fd;
    return Status();
}

bool FolderLock::Names(const std::string& path) const {
    std::string host;
    struct stat held, named;
    return fd_ >= 0 && ToHostPath(path, &host) && ::fstat(fd_, &held) == 0 && held.st_nlink > 0 &&
           ::lstat(host.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void FolderLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // the lock goes with the descriptor
    fd_ = -1;
}

}  // namespace platform
