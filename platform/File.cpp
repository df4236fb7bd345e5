#include "File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "Drive.h"
#include "FileRefusal.h"
#include "FileSystemLimits.h"
#include "Random.h"
#include "ShellPath.h"
#include "Text.h"

namespace platform {
namespace {

// Runs a call that returns -1 with errno set on failure, again while it is interrupted.
template <typename Call>
int Retried(Call call) {
    int rc;
    do {
        rc = call();
    } while (rc < 0 && errno == EINTR);
    return rc;
}

// The failure of a call on name in folder dir that failed with err: a link says so, anything else
// keeps the system's text.
Status NamedFailure(int dir, const char* name, int err) {
    struct stat st;
    if ((err == ELOOP || err == ENOTDIR) && ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
        return Status(ELOOP, kLinkRefused);
    return Status::FromError(err);
}

// How many new names CreateUnlinked tries before it gives up.
constexpr int kUnlinkedTries = 100;

// A new name for CreateUnlinked: ".lodkit-" and 16 random hex digits.
std::string UnlinkedName() {
    return ".lodkit-" + RandomHex(8);
}

// Into *host relative, a path of folder's form below it, in the host's form: program text below a
// drive path converted, '\' between components but below a host path turned into '/'. False when
// relative is rooted.
bool HostRelative(const std::string& folder, const std::string& relative, HostPath* host) {
    if (relative.empty() || IsSeparator(relative[0]) || HasDriveLetter(relative)) return false;
    std::string text = HasDriveLetter(folder) ? Cp1252ToUtf8(relative) : relative;
    if (!IsHostPath(folder)) std::replace(text.begin(), text.end(), '\\', '/');
    *host = HostPath(std::move(text));
    return true;
}

// The components of relative, a host path below its folder; false when relative is rooted or a
// component is empty, "." or "..".
bool ComponentsBelow(const HostPath& relative, std::vector<std::string>* parts) {
    const std::string& text = relative.bytes();
    if (text.empty() || text[0] == '/') return false;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '/') continue;
        std::string part = text.substr(start, i - start);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos) return false;
        parts->push_back(std::move(part));
        start = i + 1;
    }
    return true;
}

}  // namespace

File::~File() {
    Close();
}

File::File(File&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Status File::Open(const std::string& path, int flags, unsigned mode) {
    std::string host;
    Status s = ToHostPath(path, &host);
    if (!s) return s;
    const int fd = Retried([&] { return ::open(host.c_str(), flags | O_CLOEXEC, mode); });
    if (fd < 0) return Status::LastError();
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Status::FromError(EISDIR);
    }
    fd_ = fd;
    return Status();
}

Status File::OpenRead(const std::string& path) {
    return Open(path, O_RDONLY);
}

Status File::Create(const std::string& path) {
    return Open(path, O_WRONLY | O_CREAT | O_TRUNC);
}

Status File::CreateNew(const std::string& path) {
    return Open(path, O_WRONLY | O_CREAT | O_EXCL);
}

Status File::OpenWrite(const std::string& path) {
    return Open(path, O_WRONLY | O_CREAT);
}

Status File::CreatePrivate(const std::string& path) {
    // Emptied only when it holds something: truncating a file, even an empty one (a nameless file
    // reopened through OpenedPath), makes ext4 write every byte written after it to disk at the
    // close, as it does for a file replaced by truncation.
    Status s = Open(path, O_WRONLY | O_CREAT, 0600);
    struct stat st;
    if (s && ((ChangeModeOf(fd_, 0600) != 0 && !KeepsNoModes(errno)) || ::fstat(fd_, &st) != 0 ||
              (st.st_size > 0 && ::ftruncate(fd_, 0) != 0))) {
        s = Status::LastError();
        Close();
    }
    return s;
}

Status File::OpenRegular(const std::string& folder, const std::string& relative) {
    HostPath below;
    if (!HostRelative(folder, relative, &below)) return Status(EINVAL, kOutsideRefused);
    HostPath host;
    Status s = ToHostPath(folder, &host);
    return s ? OpenRegular(host, below) : s;
}

Status File::OpenRegular(const HostPath& host, const HostPath& relative) {
    std::vector<std::string> parts;
    if (!ComponentsBelow(relative, &parts)) return Status(EINVAL, kOutsideRefused);
    if (host.HoldsZeroByte()) return Status::FromError(EINVAL);
    Status s;
    int dir = Retried([&] { return ::open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
    if (dir < 0) return Status::LastError();
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = Retried(
            [&] { return ::openat(dir, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
        if (next < 0) s = NamedFailure(dir, parts[i].c_str(), errno);
        ::close(dir);
        if (next < 0) return s;
        dir = next;
    }
    // The file is looked at before it is opened, so that nothing but a regular file is ever opened.
    const char* name = parts.back().c_str();
    struct stat before, after;
    int fd = -1;
    if (::fstatat(dir, name, &before, AT_SYMLINK_NOFOLLOW) != 0) {
        s = Status::LastError();
    } else if (S_ISLNK(before.st_mode)) {
        s = Status(ELOOP, kLinkRefused);
    } else if (!S_ISREG(before.st_mode)) {
        s = Status(EINVAL, kNotRegularRefused);
    } else if (before.st_nlink != 1) {
        s = Status(EMLINK, kHardLinkRefused);
    } else {
        fd = Retried(
            [&] { return ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
        if (fd < 0) s = NamedFailure(dir, name, errno);
    }
    ::close(dir);
    if (fd < 0) return s;
    if (::fstat(fd, &after) != 0 || !S_ISREG(after.st_mode) || after.st_ino != before.st_ino ||
        after.st_dev != before.st_dev) {
        ::close(fd);
        return Status(EINVAL, kNotRegularRefused);  // changed under the look
    }
    if (after.st_nlink != 1) {
        ::close(fd);
        return Status(EMLINK, kHardLinkRefused);  // linked since the look
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    return Status();
}

Status File::CreateNameless(const std::string& folder) {
    std::string host;
    Status s = ToHostPath(folder, &host);
    if (!s) return s;
    const int fd = Retried([&] { return ::open(host.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
    // EISDIR: a kernel without O_TMPFILE; EOPNOTSUPP: a file system without it (FAT).
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) return CreateUnlinked(folder);
    if (fd < 0) return Status::LastError();
    return Adopt(fd);
}

Status File::CreateUnlinked(const std::string& folder) {
    std::string host;
    Status s = ToHostPath(folder, &host);
    if (!s) return s;
    const int dir = Retried([&] { return ::open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
    if (dir < 0) return Status::LastError();
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < kUnlinkedTries; ++tries) {
        const std::string name = UnlinkedName();
        fd = Retried([&] {
            return ::openat(dir, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        });
        if (fd < 0 && errno != EEXIST) break;
        if (fd >= 0 && ::unlinkat(dir, name.c_str(), 0) != 0) {
            s = Status::LastError();  // a file that keeps its name is not what was asked for
            ::close(fd);
            ::close(dir);
            return s;
        }
    }
    if (fd < 0) s = Status::LastError();
    ::close(dir);
    return fd < 0 ? s : Adopt(fd);
}

Status File::Adopt(int fd) {
    // 0600 whatever the umask took from it: the owner reopens it for writing through OpenedPath.
    if (ChangeModeOf(fd, 0600) != 0 && !KeepsNoModes(errno)) {
        Status s = Status::LastError();
        ::close(fd);
        return s;
    }
    fd_ = fd;
    return Status();
}

std::string File::OpenedPath() const {
    return "/proc/self/fd/" + std::to_string(fd_);
}

bool File::IsSameFile(const std::string& path) const {
    std::string host;
    struct stat mine, other;
    if (fd_ < 0 || !ToHostPath(path, &host) || ::fstat(fd_, &mine) != 0 || ::stat(host.c_str(), &other) != 0)
        return false;
    return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

Status File::Read(void* buffer, size_t size, size_t* got) {
    *got = 0;
    if (fd_ < 0) return Status::FromError(EBADF);
    auto* out = static_cast<char*>(buffer);
    while (*got < size) {
        ssize_t n = ::read(fd_, out + *got, size - *got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Status::LastError();
        if (n == 0) break;
        *got += static_cast<size_t>(n);
    }
    return Status();
}

Status File::Write(const void* data, size_t size, size_t* put) {
    *put = 0;
    if (fd_ < 0) return Status::FromError(EBADF);
    const auto* in = static_cast<const char*>(data);
    while (*put < size) {
        ssize_t n = ::write(fd_, in + *put, size - *put);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Status::LastError();
        if (n == 0) return Status::FromError(EIO);
        *put += static_cast<size_t>(n);
    }
    return Status();
}

Status File::Sync() const {
    if (fd_ < 0) return Status::FromError(EBADF);
    return Retried([&] { return ::fdatasync(fd_); }) == 0 ? Status() : Status::LastError();
}

Status File::Truncate(uint64_t size) {
    if (fd_ < 0) return Status::FromError(EBADF);
    int rc;
    do {
        rc = ::ftruncate(fd_, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? Status() : Status::LastError();
}

Status File::Position(uint64_t* position) const {
    *position = 0;
    if (fd_ < 0) return Status::FromError(EBADF);
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return Status::LastError();
    *position = static_cast<uint64_t>(at);
    return Status();
}

Status File::Size(uint64_t* size) const {
    *size = 0;
    if (fd_ < 0) return Status::FromError(EBADF);
    struct stat st;
    if (::fstat(fd_, &st) != 0) return Status::LastError();
    *size = static_cast<uint64_t>(st.st_size);
    return Status();
}

Status File::Close() {
    if (fd_ < 0) return Status();
    int fd = fd_;
    fd_ = -1;
    // The descriptor is gone after close even when it reports EINTR: never retry.
    return ::close(fd) == 0 ? Status() : Status::LastError();
}

}  // namespace platform
