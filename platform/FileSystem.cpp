/*
 * Runs file-system operations on program paths: each path goes through ToHostPath, and OnHostPath
 * runs one system call on the result, turning its -1 and errno into a Status. A path with a zero
 * byte is refused before any call. FreeSpace can be answered by a test function set through
 * SetFreeSpaceFunction; otherwise it asks statvfs, climbing to parent folders while the path does
 * not exist yet.
 */
#include "FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Drive.h"
#include "FileRefusal.h"
#include "FileSystemLimits.h"
#include "ShellPath.h"

namespace platform {
namespace {

// Runs op on host; op returns 0 on success or -1 with errno set.
template <typename Op>
Status OnHostPath(const HostPath& host, Op op) {
    // c_str stops at the first zero byte, so the call would act on a shorter, different path;
    // EINVAL instead.
    if (host.HoldsZeroByte()) return Status::FromError(EINVAL);
    return op(host.c_str()) == 0 ? Status() : Status::LastError();
}

// Runs op on the host path of path, as above.
template <typename Op>
Status OnHostPath(const std::string& path, Op op) {
    HostPath host;
    Status s = ToHostPath(path, &host);
    return s ? OnHostPath(host, op) : s;
}

// The folder above host, "" when there is none.
std::string HostParent(const std::string& host) {
    // Trailing '/' are skipped first: "/a/b/" gives "/a", "/a" gives "/", "a" gives ".", and "."
    // gives "". "/" gives itself, which FreeSpace takes as the top.
    size_t end = host.size();
    while (end > 1 && host[end - 1] == '/') --end;
    size_t cut = host.rfind('/', end - 1);
    if (cut == std::string::npos) return host == "." ? "" : ".";
    return cut == 0 ? "/" : host.substr(0, cut);
}

// The host folder that FreeSpace may not climb above for path: the folder of its drive.
std::string ClimbLimit(const std::string& path) {
    // Only a drive path gets a limit: the host folder of its root, so the climb never leaves the
    // folder the variable names. Host and relative paths get "", which never equals a host path,
    // so they climb to "/" or ".".
    std::string root = PathStripToRoot(path);
    std::string host;
    return HasDriveLetter(root) && ToHostPath(root, &host) ? host : std::string();
}

// A function-local static; while it holds an empty function, FreeSpace queries the file system.
FreeSpaceFunction& FreeSpaceSeam() {
    static FreeSpaceFunction function;
    return function;
}

}  // namespace

Status DeleteFile(const std::string& path) {
    return OnHostPath(path, [](const char* p) { return ::unlink(p); });
}

Status DeleteFile(const HostPath& path) {
    return OnHostPath(path, [](const char* p) { return ::unlink(p); });
}

// to is translated first, so a bad to fails before from is looked at.
Status RenameFile(const std::string& from, const std::string& to) {
    std::string hostTo;
    Status s = ToHostPath(to, &hostTo);
    if (!s) return s;
    return OnHostPath(from, [&](const char* p) { return ::rename(p, hostTo.c_str()); });
}

Status CreateFolder(const std::string& path) {
    return OnHostPath(path, [](const char* p) { return ::mkdir(p, 0777); });
}

Status CreatePrivateFolder(const std::string& path) {
    // 0700 whatever the umask took from it, where the file system keeps modes, set through the
    // folder made (a link put there meanwhile is not followed); a folder made whose mode cannot be
    // set otherwise goes again (rmdir: only an empty folder, never what a link leads to).
    return OnHostPath(path, [](const char* p) {
        if (::mkdir(p, 0700) != 0) return -1;
        // O_NOFOLLOW: a link put in the folder's place fails here rather than having its target's
        // mode changed.
        const int fd = ::open(p, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int set = fd >= 0 ? ChangeModeOf(fd, 0700) : -1;
        // Saved before close, which may change errno, so the Status reports the open or mode
        // failure.
        const int error = errno;
        if (fd >= 0) ::close(fd);
        if (set == 0 || (fd >= 0 && KeepsNoModes(error))) return 0;
        ::rmdir(p);
        errno = error;
        return -1;
    });
}

Status RemoveFolder(const std::string& path) {
    return OnHostPath(path, [](const char* p) { return ::rmdir(p); });
}

Status RemoveFolder(const HostPath& path) {
    return OnHostPath(path, [](const char* p) { return ::rmdir(p); });
}

bool PathExists(const std::string& path) {
    struct stat st;
    return OnHostPath(path, [&](const char* p) { return ::stat(p, &st); }).ok();
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return OnHostPath(path, [&](const char* p) { return ::stat(p, &st); }).ok() && S_ISDIR(st.st_mode);
}

bool IsFolderItself(const std::string& path) {
    struct stat st;
    return OnHostPath(path, [&](const char* p) { return ::lstat(p, &st); }).ok() && S_ISDIR(st.st_mode);
}

Status RegularFileStatus(const std::string& path) {
    struct stat st;
    Status s = OnHostPath(path, [&](const char* p) { return ::lstat(p, &st); });
    if (!s) return s;
    if (S_ISLNK(st.st_mode)) return Status(ELOOP, kLinkRefused);
    if (!S_ISREG(st.st_mode)) return Status(EINVAL, kNotRegularRefused);
    return Status();
}

Status GetFileSize(const std::string& path, uint64_t* size) {
    struct stat st;
    *size = 0;
    Status s = OnHostPath(path, [&](const char* p) { return ::stat(p, &st); });
    // stat follows links, so a link to a folder fails here as well.
    if (s && S_ISDIR(st.st_mode)) return Status::FromError(EISDIR);
    if (s) *size = static_cast<uint64_t>(st.st_size);
    return s;
}

Status FreeSpace(const std::string& path, uint64_t* bytes) {
    *bytes = 0;
    if (const FreeSpaceFunction& seam = FreeSpaceSeam()) return seam(path, bytes);
    // An empty path asks about the current folder.
    std::string host = ".";
    if (!path.empty()) {
        Status s = ToHostPath(path, &host);
        if (!s) return s;
    }
    const std::string limit = ClimbLimit(path);
    struct statvfs vfs;
    // Only ENOENT climbs: a missing "/data/new/sub" is asked again as "/data/new", then "/data",
    // until statvfs succeeds, the drive's folder is reached, or no parent is left.
    while (::statvfs(host.c_str(), &vfs) != 0) {
        Status failure = Status::LastError();
        if (failure.error() != ENOENT || host == limit) return failure;
        std::string parent = HostParent(host);
        if (parent.empty() || parent == host) return failure;
        host = parent;
    }
    *bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return Status();
}

Status CurrentFolder(std::string* path) {
    std::vector<char> buffer(4096);
    // The buffer doubles on ERANGE (4096, 8192, ...) until the whole path fits.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return Status::LastError();
        buffer.resize(buffer.size() * 2);
    }
    *path = buffer.data();  // the host's bytes, unconverted
    return Status();
}

Status PhysicalPath(const std::string& path, std::string* physical) {
    std::string host;
    Status s = ToHostPath(path, &host);
    if (!s) return s;
    char* resolved = ::realpath(host.c_str(), nullptr);
    if (resolved == nullptr) return Status::LastError();
    *physical = resolved;
    std::free(resolved);
    return Status();
}

Status CreateTempFile(const std::string& prefix, std::string* path) {
    const char* folder = std::getenv("TMPDIR");
    // TMPDIR is used only when it is absolute. mkstemp replaces the six X with a unique suffix and
    // creates the file 0600; only the descriptor is closed, the file stays.
    std::string name = PathAppend(folder != nullptr && *folder == '/' ? folder : "/tmp", prefix + "XXXXXX");
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    int fd = ::mkstemp(buffer.data());
    if (fd < 0) return Status::LastError();
    ::close(fd);
    *path = buffer.data();
    return Status();
}

void SetFreeSpaceFunction(FreeSpaceFunction function) {
    FreeSpaceSeam() = std::move(function);
}

Status ExchangeFiles(const std::string& a, const std::string& b) {
    std::string hostB;
    Status s = ToHostPath(b, &hostB);
    if (!s) return s;
    // RENAME_EXCHANGE swaps both names at once; neither is ever missing in between.
    return OnHostPath(
        a, [&](const char* p) { return ::renameat2(AT_FDCWD, p, AT_FDCWD, hostB.c_str(), RENAME_EXCHANGE); });
}

}  // namespace platform
