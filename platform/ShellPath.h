// Path helpers with the behaviour of the Windows shell path functions, and the path a drive text
// names, as pure string functions.
// Two forms live side by side: Windows-form paths ("E:\Orvo Server Backup\x", "work\tmp") and
// host paths ("/tmp/x"). A path keeps its form: the helpers join with '\' in a Windows-form path
// and with '/' in a host path. Which bytes each holds (program text or the host's) is PathText.h's
// business. Nothing here touches the file system. Thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The longest path the program handles, terminating zero included (the Windows MAX_PATH).
constexpr size_t kMaxPath = 260;

// Whether path is a host path (it starts with '/').
bool IsHostPath(std::string_view path);

// Whether path starts with a drive letter and a colon ("E:", "e:\x").
bool HasDriveLetter(std::string_view path);

// The separator that path joins with: '/' for a host path, '\' otherwise.
char PathSeparator(std::string_view path);

// Whether c separates folders in a path of either form.
inline bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The root of path: "E:\a\b" -> "E:\", "E:" -> "E:", "\a" -> "\", a relative path -> "".
// A host path stands for a drive of its own: its root is the path itself, without a trailing
// '/' (and "/" for "/").
std::string PathStripToRoot(std::string_view path);

// The folder to ask for the free space of the drive that holds path: its root, or for a relative
// path (no root) the current folder ".".
std::string PathDriveRoot(std::string_view path);

// The path a drive text of the command line names: a lone drive letter ("D") names that drive
// ("D:", its current folder); anything else ("D:\Temp", "/media/usb1", "/", ".") is a path as it
// stands.
std::string PathOfDriveText(std::string_view text);

// path with more appended as a component, one separator between them: "E:\a" + "b" ->
// "E:\a\b", "E:" + "b" -> "E:\b", "" + "b" -> "b". Leading separators of more are skipped; an
// empty more leaves path unchanged; a more that is itself rooted ("D:\x", "/x") is the result.
std::string PathAppend(std::string_view path, std::string_view more);

// The extension of the last component of path, from its last '.', or "" when there is none. A
// blank or a separator after the '.' means there is no extension ("Vol.5" has ".5", "a.b c"
// has none).
std::string_view PathFindExtension(std::string_view path);

// path with ext added, unless path already has an extension (PathFindExtension).
std::string PathAddExtension(std::string_view path, std::string_view ext);

// path with its extension (if any) replaced by ext.
std::string PathRenameExtension(std::string_view path, std::string_view ext);

// path without its extension.
std::string PathRemoveExtension(std::string_view path);

// The last component of path: "E:\a\b.mp3" -> "b.mp3", "b" -> "b". A trailing separator
// belongs to the last component ("E:\a\" -> "a\"); a root is its own last component.
std::string_view PathFindFileName(std::string_view path);

// Whether a and b name the same file on a drive of the Windows kind (as a set moved there, or a
// FAT drive, sees them): equal but for the case of their ASCII letters.
bool PathNamesEqual(std::string_view a, std::string_view b);

// path without its last component and the separator before it: "E:\a\b" -> "E:\a",
// "E:\a" -> "E:\", "E:\" -> "E:\", "a" -> "", "/a" -> "/".
std::string PathRemoveFileSpec(std::string_view path);

}  // namespace platform
