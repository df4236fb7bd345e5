// Small drives for end-to-end runs of a real program: preloaded into it (LD_PRELOAD), this library
// answers statvfs for the folders that LODKIT_FAKE_DRIVES names as if each were a drive of its
// own of the size given, whose free space is that size less the bytes of the files under the
// folder now. Every other path gets the real answer. LODKIT_FAKE_DRIVES holds one drive a line:
// "<bytes> <host folder>". And drives that keep no modes or locks: LODKIT_FAKE_LIMITS holds one a
// line, "<chmod errno> <flock errno> <host folder>": chmod and fchmod of what lies under the folder
// fail with the first number, flock with the second (0: the real call). Read-only after the first
// call; any thread.
#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct FakeDrive {
    std::string folder;  // without a trailing '/'
    uint64_t size = 0;
};

std::string Trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The lines of the variable name, each split at its blanks.
std::vector<std::vector<std::string>> ReadLines(const char* name) {
    std::vector<std::vector<std::string>> lines;
    const char* text = std::getenv(name);
    if (text == nullptr) return lines;
    const std::string all = text;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        const std::string line = all.substr(start, end - start);
        std::vector<std::string> fields;
        size_t from = 0;
        for (int field = 0; field < 2; ++field) {  // the folder, last, may hold blanks
            const size_t blank = line.find(' ', from);
            if (blank == std::string::npos) break;
            fields.push_back(line.substr(from, blank - from));
            from = blank + 1;
        }
        fields.push_back(line.substr(from));
        lines.push_back(fields);
        start = end + 1;
    }
    return lines;
}

std::vector<FakeDrive> ReadDrives() {
    std::vector<FakeDrive> drives;
    for (const std::vector<std::string>& f : ReadLines("LODKIT_FAKE_DRIVES")) {
        if (f.size() < 2) continue;
        std::string folder = f[1];
        if (f.size() == 3) folder += " " + f[2];
        drives.push_back({Trimmed(folder), std::strtoull(f[0].c_str(), nullptr, 10)});
    }
    return drives;
}

const std::vector<FakeDrive>& Drives() {
    static const std::vector<FakeDrive> drives = ReadDrives();
    return drives;
}

struct FakeLimits {
    std::string folder;  // without a trailing '/'
    int chmodError = 0;
    int flockError = 0;
};

const std::vector<FakeLimits>& Limits() {
    static const std::vector<FakeLimits> limits = [] {
        std::vector<FakeLimits> read;
        for (const std::vector<std::string>& f : ReadLines("LODKIT_FAKE_LIMITS")) {
            if (f.size() == 3)
                read.push_back({Trimmed(f[2]), std::atoi(f[0].c_str()), std::atoi(f[1].c_str())});
        }
        return read;
    }();
    return limits;
}

bool IsUnder(const std::string& path, const std::string& folder) {
    const std::string p = Trimmed(path);
    return p == folder || p.rfind(folder + "/", 0) == 0;
}

// The limits of the drive that holds path, or null.
const FakeLimits* LimitsOf(const std::string& path) {
    for (const FakeLimits& l : Limits()) {
        if (IsUnder(path, l.folder)) return &l;
    }
    return nullptr;
}

// The path of the open file fd.
std::string PathOf(int fd) {
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t got = ::readlink(link.c_str(), buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

// -1 with errno set to error when it is not 0, else the real answer.
template <typename Real>
int FailOr(int error, Real real) {
    if (error == 0) return real();
    errno = error;
    return -1;
}

// The drive that holds path, or null.
const FakeDrive* DriveOf(const char* path) {
    for (const FakeDrive& d : Drives()) {
        if (IsUnder(path, d.folder)) return &d;
    }
    return nullptr;
}

uint64_t UsedBytes(const std::string& folder) {
    uint64_t used = 0;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            uint64_t size = it->file_size(sizeError);
            if (!sizeError) used += size;
        }
    }
    return used;
}

template <typename Vfs>
int Answer(const char* path, Vfs* buf, int real) {
    const FakeDrive* drive = real == 0 ? DriveOf(path) : nullptr;
    if (drive == nullptr) return real;
    const uint64_t used = UsedBytes(drive->folder);
    const uint64_t free = used < drive->size ? drive->size - used : 0;
    buf->f_bsize = 1;
    buf->f_frsize = 1;
    buf->f_blocks = drive->size;
    buf->f_bfree = free;
    buf->f_bavail = free;
    return 0;
}

}  // namespace

extern "C" int statvfs(const char* path, struct statvfs* buf) noexcept {
    using Real = int (*)(const char*, struct statvfs*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "statvfs"));
    return Answer(path, buf, real(path, buf));
}

extern "C" int statvfs64(const char* path, struct statvfs64* buf) noexcept {
    using Real = int (*)(const char*, struct statvfs64*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "statvfs64"));
    return Answer(path, buf, real(path, buf));
}

extern "C" int chmod(const char* path, mode_t mode) noexcept {
    using Real = int (*)(const char*, mode_t);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "chmod"));
    const FakeLimits* limits = LimitsOf(path);
    return FailOr(limits == nullptr ? 0 : limits->chmodError, [&] { return real(path, mode); });
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
    using Real = int (*)(int, mode_t);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fchmod"));
    const FakeLimits* limits = Limits().empty() ? nullptr : LimitsOf(PathOf(fd));
    return FailOr(limits == nullptr ? 0 : limits->chmodError, [&] { return real(fd, mode); });
}

extern "C" int flock(int fd, int operation) noexcept {
    using Real = int (*)(int, int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "flock"));
    const FakeLimits* limits = Limits().empty() ? nullptr : LimitsOf(PathOf(fd));
    return FailOr(limits == nullptr ? 0 : limits->flockError, [&] { return real(fd, operation); });
}
