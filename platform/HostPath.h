// A path or a name in the host's form: the bytes the file system takes (UTF-8), as a listing, the
// system or the command line gives them, used as they are. Program text (Windows-1252: a title, a
// track name, a drive path) becomes one once, where it reaches the file system (ToHostPath in
// Drive.h, FromText); a name a listing gives is one already and joins a path as it is, so the two
// forms are never taken for each other. A value; thread-safe as a std::string is.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace platform {

class HostPath {
  public:
    HostPath() = default;
    // The host's bytes, unconverted.
    explicit HostPath(std::string bytes) : bytes_(std::move(bytes)) {}

    // The host form of text, program text (a title, a track name): its UTF-8.
    static HostPath FromText(std::string_view text);

    const std::string& bytes() const { return bytes_; }
    const char* c_str() const { return bytes_.c_str(); }
    bool empty() const { return bytes_.empty(); }
    // Whether the bytes hold a zero byte: no system call can take such a path.
    bool HoldsZeroByte() const { return bytes_.find('\0') != std::string::npos; }
    // The bytes, for a look at the name itself (its form, its extension); a join takes the HostPath.
    operator const std::string&() const { return bytes_; }

    // This path with name (a component, or a path below it, in the host's form) below it: one '/'
    // between them, whatever separators either holds; an empty path gives name, an empty name (or
    // '/' alone) this.
    HostPath operator/(const HostPath& name) const;

    bool operator==(const HostPath& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const HostPath& other) const { return bytes_ != other.bytes_; }

  private:
    std::string bytes_;
};

}  // namespace platform
