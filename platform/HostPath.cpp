/*
 * Converts program text to UTF-8 once, and joins paths with exactly one separator.
 */
#include "HostPath.h"

#include "Text.h"

namespace platform {

HostPath HostPath::FromText(std::string_view text) {
    return HostPath(Cp1252ToUtf8(text));
}

HostPath HostPath::operator/(const HostPath& name) const {
    if (bytes_.empty()) return name;
    const size_t first = name.bytes_.find_first_not_of('/');
    if (first == std::string::npos) return *this;
    size_t end = bytes_.size();
    while (end > 1 && bytes_[end - 1] == '/') --end;
    std::string joined = bytes_.substr(0, end);
    if (joined != "/") joined += '/';
    return HostPath(joined + name.bytes_.substr(first));
}

}  // namespace platform
