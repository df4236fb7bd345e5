// The texts of a file refused because it is not what the caller may read or write: a link, which
// is never followed, anything but a regular file, a file with a second name (a hard link, which
// may lie anywhere), and a path that leads out of its folder. Shared by File and the file-system
// functions. Constants; any thread.
#pragma once

namespace platform {

inline constexpr const char* kLinkRefused =
    "The file or a folder on its path is a link, which is not followed";
inline constexpr const char* kNotRegularRefused = "The file is not a regular file";
inline constexpr const char* kHardLinkRefused =
    "The file has more than one link: another name of it may lie outside its folder";
inline constexpr const char* kOutsideRefused = "The path leads out of its folder";

}  // namespace platform
