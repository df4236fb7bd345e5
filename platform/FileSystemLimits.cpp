#include "FileSystemLimits.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace platform {
namespace {

std::optional<TestLimits> g_testLimits;  // set by tests only, its folder resolved

// The host path by which the system reaches the file or folder path (a link resolved), or "".
std::string Resolved(const char* path) {
    char* resolved = ::realpath(path, nullptr);
    const std::string found = resolved != nullptr ? resolved : "";
    std::free(resolved);
    return found;
}

// The host path the open file fd was opened by, as the system now names it, or "".
std::string OpenedAs(int fd) {
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t got = ::readlink(link.c_str(), buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

// The error the test limits give a call on what is at host (0: none), of field error.
int LimitOf(const std::string& host, int TestLimits::*error) {
    const std::string& folder = g_testLimits->folder;
    const bool below = folder.empty() || host == folder || host.rfind(folder + "/", 0) == 0;
    return below ? (*g_testLimits).*error : 0;
}

// -1 with errno set to error when it is not 0, else what call answers.
template <typename Call>
int FailOr(int error, Call call) {
    if (error == 0) return call();
    errno = error;
    return -1;
}

}  // namespace

bool KeepsNoModes(int error) {
    return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

bool KeepsNoLocks(int error) {
    return error == ENOLCK || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EINVAL;
}

int ChangeMode(const char* path, unsigned mode) {
    if (!g_testLimits) return ::chmod(path, mode);
    return FailOr(LimitOf(Resolved(path), &TestLimits::modeError), [&] { return ::chmod(path, mode); });
}

int ChangeModeOf(int fd, unsigned mode) {
    if (!g_testLimits) return ::fchmod(fd, mode);
    return FailOr(LimitOf(OpenedAs(fd), &TestLimits::modeError), [&] { return ::fchmod(fd, mode); });
}

int LockOf(int fd, int operation) {
    if (!g_testLimits) return ::flock(fd, operation);
    return FailOr(LimitOf(OpenedAs(fd), &TestLimits::lockError), [&] { return ::flock(fd, operation); });
}

void SetTestLimits(const TestLimits& limits) {
    g_testLimits = limits;
    const std::string resolved = limits.folder.empty() ? "" : Resolved(limits.folder.c_str());
    if (!resolved.empty()) g_testLimits->folder = resolved;
}

void ClearTestLimits() {
    g_testLimits.reset();
}

}  // namespace platform
