#include "FileSystemLimits.h"

#include <cerrno>

namespace platform {

bool KeepsNoModes(int error) {
    return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

bool KeepsNoLocks(int error) {
    return error == ENOLCK || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EINVAL;
}

}  // namespace platform
