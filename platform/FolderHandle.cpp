/*
 * Wraps one folder descriptor and does every listing, read, create and remove through openat,
 * fstatat and unlinkat relative to it, so each acts on the folder that was opened and not on
 * whatever its path names later. A handle opens through ToHostPath and OpenHost, or through openat
 * on a parent, and holds -1 before that and after Close or a move. Locking goes through LockOf, so
 * test limits can refuse it. List works on a duplicate descriptor so that closedir leaves fd_
 * open, and ReadFile checks the file's identity both before and after opening it.
 */
#include "FolderHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "Drive.h"
#include "FileSystemLimits.h"

namespace platform {
namespace {

// O_DIRECTORY makes anything but a folder fail, O_NOFOLLOW makes a link at the last component fail
// instead of being followed, and O_CLOEXEC keeps the descriptor out of programs started by exec.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

FolderEntry::Kind KindOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return FolderEntry::Kind::kFolder;
    // A regular file with a second hard link, reachable under another name, falls through to
    // kOther.
    if (S_ISREG(st.st_mode) && st.st_nlink == 1) return FolderEntry::Kind::kFile;
    return FolderEntry::Kind::kOther;
}

// Whether name at folder (AT_FDCWD: a path) is the folder fd itself, which still has a name.
bool IsFolderAt(int fd, int folder, const char* name) {
    // held.st_nlink > 0 rules out a folder removed while still open; equal st_dev and st_ino then
    // prove the name is that very folder, and AT_SYMLINK_NOFOLLOW keeps a link to it from
    // matching.
    struct stat held, named;
    return fd >= 0 && ::fstat(fd, &held) == 0 && held.st_nlink > 0 &&
           ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool IsRegularOfOneLink(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

}  // namespace

FolderHandle::~FolderHandle() {
    Close();
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

// Self-move is skipped, since Close would otherwise close the descriptor about to be taken over.
FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Status FolderHandle::Open(const std::string& path) {
    HostPath host;
    Status s = ToHostPath(path, &host);
    return s ? OpenHost(host, kFolderFlags) : s;
}

Status FolderHandle::Open(const HostPath& path) {
    return OpenHost(path, kFolderFlags);
}

Status FolderHandle::OpenGiven(const std::string& path) {
    HostPath host;
    Status s = ToHostPath(path, &host);
    // Without O_NOFOLLOW a link at the end is followed, but O_DIRECTORY still requires the target
    // to be a folder.
    return s ? OpenHost(host, kFolderFlags & ~O_NOFOLLOW) : s;
}

Status FolderHandle::OpenHost(const HostPath& path, int flags) {
    // A zero byte would cut the path short at the system call, so it fails with EINVAL before
    // open.
    if (path.HoldsZeroByte()) return Status::FromError(EINVAL);
    fd_ = ::open(path.c_str(), flags);
    return fd_ >= 0 ? Status() : Status::LastError();
}

Status FolderHandle::OpenIn(const FolderHandle& parent, const std::string& name) {
    fd_ = ::openat(parent.fd_, name.c_str(), kFolderFlags);
    return fd_ >= 0 ? Status() : Status::LastError();
}

void FolderHandle::Close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

Status FolderHandle::Lock(bool wait) const {
    int locked;
    // flock is retried when a signal interrupts it, which can happen while waiting; any other
    // error, EWOULDBLOCK included, is returned.
    do {
        locked = LockOf(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (locked != 0 && errno == EINTR);
    return locked == 0 ? Status() : Status::LastError();
}

Status FolderHandle::List(std::vector<FolderEntry>* entries) const {
    entries->clear();
    // closedir closes the descriptor fdopendir was given, so a duplicate is handed over and fd_
    // stays open.
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return Status::LastError();
    DIR* dir = ::fdopendir(fd);  // owns fd from here
    if (dir == nullptr) {
        Status s = Status::LastError();
        ::close(fd);
        return s;
    }
    ::rewinddir(dir);  // the duplicate shares the position of this one
    for (;;) {
        // readdir returns null both at the end and on error, so errno is cleared before each call
        // to tell the two apart after the loop.
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (d == nullptr) break;
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        FolderEntry entry;
        entry.name = HostPath(d->d_name);
        struct stat st;
        // An entry whose stat fails keeps Kind::kOther.
        if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) entry.kind = KindOf(st);
        entries->push_back(std::move(entry));
    }
    Status s = errno != 0 ? Status::LastError() : Status();
    ::closedir(dir);
    // On a read error no partial listing is returned.
    if (!s) entries->clear();
    return s;
}

bool FolderHandle::Holds(const std::string& name, const FolderHandle& other) const {
    return IsFolderAt(other.fd_, fd_, name.c_str());
}

bool FolderHandle::IsAt(const std::string& path) const {
    std::string host;
    return ToHostPath(path, &host) && IsFolderAt(fd_, AT_FDCWD, host.c_str());
}

bool FolderHandle::IsOwnPrivate() const {
    struct stat st;
    // 07777 keeps the setuid, setgid and sticky bits as well, so mode 02700 fails the check just
    // as 0750 does.
    return ::fstat(fd_, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

Status FolderHandle::CreateFile(const std::string& name, const std::string& bytes) const {
    // O_CREAT with O_EXCL fails with EEXIST if anything is at name, a dangling link included; the
    // 0666 is narrowed by the umask.
    const int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return Status::LastError();
    Status s;
    for (std::size_t put = 0; s && put < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno != EINTR) s = Status::LastError();
        if (n == 0) s = Status::FromError(EIO);  // a file that takes no more bytes
        if (n > 0) put += static_cast<std::size_t>(n);
    }
    // A close error is reported only when all writes succeeded, so the first failure is the one
    // returned.
    if (::close(fd) != 0 && s) s = Status::LastError();
    return s;
}

Status FolderHandle::ReadFile(const std::string& name, std::size_t most, std::string* bytes) const {
    bytes->clear();
    struct stat before, after;
    // The name is checked without following a link, then the opened descriptor is checked again;
    // if the entry was replaced in between, st_ino or st_dev differs and the read fails with
    // EINVAL.
    if (::fstatat(fd_, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) return Status::LastError();
    if (!IsRegularOfOneLink(before)) return Status::FromError(EINVAL);
    // O_NONBLOCK keeps the open from hanging should the name have become a FIFO since the check,
    // and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Status::LastError();
    Status s;
    if (::fstat(fd, &after) != 0 || !IsRegularOfOneLink(after) || after.st_ino != before.st_ino ||
        after.st_dev != before.st_dev)
        s = Status::FromError(EINVAL);  // changed under the look
    // Read in place into a buffer of most bytes, then cut to what was read: most 10 on a 25-byte
    // file gives its first 10, and most 0 reads nothing.
    bytes->resize(most);
    std::size_t got = 0;
    while (s && got < most) {
        const ssize_t n = ::read(fd, &(*bytes)[got], most - got);
        if (n < 0 && errno != EINTR) s = Status::LastError();
        if (n == 0) break;
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes->resize(s ? got : 0);
    return s;
}

Status FolderHandle::RemoveFile(const std::string& name) const {
    // Flag 0 removes only an entry that is not a folder; a link is removed, not its target.
    return ::unlinkat(fd_, name.c_str(), 0) == 0 ? Status() : Status::LastError();
}

Status FolderHandle::RemoveFolder(const std::string& name) const {
    return ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0 ? Status() : Status::LastError();
}

}  // namespace platform
