// Small drives for end-to-end runs of a real program: preloaded into it (LD_PRELOAD), this library
// answers statvfs for the folders that LODKIT_FAKE_DRIVES names as if each were a drive of its
// own of the size given, whose free space is that size less the bytes of the files under the
// folder now. Every other path gets the real answer. LODKIT_FAKE_DRIVES holds one drive a line:
// "<bytes> <host folder>". Read-only after the first call; any thread.
#include <dlfcn.h>
#include <sys/statvfs.h>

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

std::vector<FakeDrive> ReadDrives() {
    std::vector<FakeDrive> drives;
    const char* text = std::getenv("LODKIT_FAKE_DRIVES");
    if (text == nullptr) return drives;
    std::string all = text;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        size_t blank = line.find(' ');
        if (blank != std::string::npos)
            drives.push_back({Trimmed(line.substr(blank + 1)), std::strtoull(line.c_str(), nullptr, 10)});
        start = end + 1;
    }
    return drives;
}

const std::vector<FakeDrive>& Drives() {
    static const std::vector<FakeDrive> drives = ReadDrives();
    return drives;
}

// The drive that holds path, or null.
const FakeDrive* DriveOf(const char* path) {
    const std::string p = Trimmed(path);
    for (const FakeDrive& d : Drives()) {
        if (p == d.folder || p.rfind(d.folder + "/", 0) == 0) return &d;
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
