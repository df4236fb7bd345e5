// slow-flush-fs: a passthrough file system in user space (libfuse3) over a backing folder whose
// flushes to disk (fsync, fdatasync) take a while and hold the file meanwhile, as a USB stick or an
// NTFS drive mounted through a user-space driver does: a write to a file whose flush is running
// waits for it. For the benchmarks only.
//
//   slow-flush-fs <backing folder> <mount point> <least ms> <most ms>
//
// Each flush sleeps a time drawn evenly from [least, most] ms (0 0: instant flushes, the twin); it
// stays in the foreground until unmounted (fusermount3 -u). Threads: libfuse's worker threads; each
// open file's lock is held across its writes and its flushes.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace {

std::string g_backing;     // the backing folder, without a trailing '/'
int g_leastMs = 0;         // the shortest flush
int g_mostMs = 0;          // the longest flush
std::mutex g_randomMutex;  // guards g_random
std::mt19937 g_random(12345);

// An open file: its descriptor in the backing folder and the lock its writes and flushes take.
struct OpenFile {
    int fd;
    std::mutex lock;
};

std::string Backing(const char* path) {
    return g_backing + path;
}

OpenFile* Of(fuse_file_info* fi) {
    return reinterpret_cast<OpenFile*>(fi->fh);
}

int Errno(int rc) {
    return rc < 0 ? -errno : rc;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
    if (fi != nullptr) return Errno(::fstat(Of(fi)->fd, st));
    return Errno(::lstat(Backing(path).c_str(), st));
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    DIR* dir = ::opendir(Backing(path).c_str());
    if (dir == nullptr) return -errno;
    for (dirent* e; (e = ::readdir(dir)) != nullptr;) fill(buf, e->d_name, nullptr, 0, fuse_fill_dir_flags());
    ::closedir(dir);
    return 0;
}

int Keep(int fd, fuse_file_info* fi) {
    if (fd < 0) return -errno;
    fi->fh = reinterpret_cast<uint64_t>(new OpenFile{fd, {}});
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    return Keep(::open(Backing(path).c_str(), fi->flags), fi);
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
    return Keep(::open(Backing(path).c_str(), fi->flags | O_CREAT, mode), fi);
}

int Read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    return static_cast<int>(Errno(static_cast<int>(::pread(Of(fi)->fd, buf, size, offset))));
}

int Write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    OpenFile* file = Of(fi);
    std::lock_guard<std::mutex> held(file->lock);  // waits for a flush in flight
    return Errno(static_cast<int>(::pwrite(file->fd, buf, size, offset)));
}

int Fsync(const char*, int datasync, fuse_file_info* fi) {
    OpenFile* file = Of(fi);
    std::lock_guard<std::mutex> held(file->lock);
    int ms = g_leastMs;
    if (g_mostMs > g_leastMs) {
        std::lock_guard<std::mutex> lock(g_randomMutex);
        ms = std::uniform_int_distribution<int>(g_leastMs, g_mostMs)(g_random);
    }
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return Errno(datasync != 0 ? ::fdatasync(file->fd) : ::fsync(file->fd));
}

int Release(const char*, fuse_file_info* fi) {
    OpenFile* file = Of(fi);
    ::close(file->fd);
    delete file;
    return 0;
}

int Mkdir(const char* path, mode_t mode) {
    return Errno(::mkdir(Backing(path).c_str(), mode));
}

int Rmdir(const char* path) {
    return Errno(::rmdir(Backing(path).c_str()));
}

int Unlink(const char* path) {
    return Errno(::unlink(Backing(path).c_str()));
}

int Rename(const char* from, const char* to, unsigned int flags) {
    if (flags != 0) return -EINVAL;
    return Errno(::rename(Backing(from).c_str(), Backing(to).c_str()));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
    if (fi != nullptr) return Errno(::ftruncate(Of(fi)->fd, size));
    return Errno(::truncate(Backing(path).c_str(), size));
}

int Chmod(const char* path, mode_t mode, fuse_file_info*) {
    return Errno(::chmod(Backing(path).c_str(), mode));
}

int Utimens(const char* path, const timespec tv[2], fuse_file_info*) {
    return Errno(::utimensat(AT_FDCWD, Backing(path).c_str(), tv, AT_SYMLINK_NOFOLLOW));
}

int StatFs(const char* path, struct statvfs* st) {
    return Errno(::statvfs(Backing(path).c_str(), st));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: slow-flush-fs <backing folder> <mount point> <least ms> <most ms>\n");
        return 2;
    }
    g_backing = argv[1];
    while (g_backing.size() > 1 && g_backing.back() == '/') g_backing.pop_back();
    g_leastMs = std::atoi(argv[3]);
    g_mostMs = std::atoi(argv[4]);
    fuse_operations ops{};
    ops.getattr = GetAttr;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.create = Create;
    ops.read = Read;
    ops.write = Write;
    ops.fsync = Fsync;
    ops.release = Release;
    ops.mkdir = Mkdir;
    ops.rmdir = Rmdir;
    ops.unlink = Unlink;
    ops.rename = Rename;
    ops.truncate = Truncate;
    ops.chmod = Chmod;
    ops.utimens = Utimens;
    ops.statfs = StatFs;
    char* fuseArgv[] = {argv[0], const_cast<char*>("-f"), argv[2], nullptr};
    return fuse_main(3, fuseArgv, &ops, nullptr);
}
