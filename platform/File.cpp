#include "File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Drive.h"

namespace platform {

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

Status File::Open(const std::string& path, int flags) {
    std::string host;
    Status s = ToHostPath(path, &host);
    if (!s) return s;
    int fd;
    do {
        fd = ::open(host.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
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

Status File::OpenWrite(const std::string& path) {
    return Open(path, O_WRONLY | O_CREAT);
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

Status File::Sync() {
    if (fd_ < 0) return Status::FromError(EBADF);
    return ::fsync(fd_) == 0 ? Status() : Status::LastError();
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
