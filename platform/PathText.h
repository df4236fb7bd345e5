// The two kinds of bytes a path of the program holds, and the conversions at their boundaries.
// A drive path ("E:\Orvo Server Backup\Abbey Road") is a Windows-form path in the program's text
// (Windows-1252), as the catalogue stores it; it becomes UTF-8 only when it reaches the file
// system (Drive.h). Every other path, a host path ("/media/usb1/x") or a relative one ("work\tmp"),
// is the operating system's bytes: from the command line, the current folder, the temporary folder
// or the environment, and it is never converted. Names that come from servers or catalogues are
// program text; PathAppendName converts such a name to the form of the path it joins.
// Pure string functions; thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// path with name (program text: an album title, a track name) appended as a component, as
// PathAppend does; the name is converted to UTF-8 unless path is a drive path.
std::string PathAppendName(std::string_view path, std::string_view name);

// The program's path for a path typed on the command line (host bytes): a drive path becomes
// program text (Windows-1252, '?' for what it cannot hold); any other path stays as typed.
std::string PathFromArgument(std::string_view argument);

// path as program text, for a message: a drive path as it is, any other path converted from the
// host's UTF-8 ('?' for what Windows-1252 cannot hold).
std::string PathText(std::string_view path);

}  // namespace platform
