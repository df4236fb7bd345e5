// The two kinds of bytes a path of the program holds, and the conversions at their boundaries.
// A drive path ("E:\Orvo Server Backup\Abbey Road") is a Windows-form path in the program's text
// (Windows-1252), as the catalogue stores it; it becomes UTF-8 only when it reaches the file
// system (Drive.h). Every other path, a host path ("/media/usb1/x") or a relative one ("work\tmp"),
// is the operating system's bytes: from the command line, the current folder, the temporary folder
// or the environment, and it is never converted. Names that come from servers or catalogues are
// program text; PathAppendName converts such a name to the form of the path it joins. A name that
// a listing gives is the host's (a HostPath) and has its own PathAppendName, which takes it as it is.
// Pure string functions, except where said; thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "HostPath.h"

namespace platform {

// path with name (program text: an album title, a track name) appended as a component, as
// PathAppend does; the name is converted to UTF-8 unless path is a drive path.
std::string PathAppendName(std::string_view path, std::string_view name);

// path with name, a name in the host's form (one a listing gives, a file name of a set below a host
// path), appended as a component with one separator of path's form between them (a name is never
// taken for a rooted path). A host or relative path takes it as it is. A drive path takes it as
// program text; a name that no drive path's text can give (one Windows-1252 cannot hold, or one
// with a '\' or a ':') makes the result the host path the drive path maps to (Drive.h, which reads
// the environment; its links resolved when it exists) with name below it, or, for an unmapped
// drive, that drive's path with the name's text ('?' for what it cannot hold), which fails to open
// as the drive does.
std::string PathAppendName(std::string_view path, const HostPath& name);

// The program's path for a path typed on the command line (host bytes): a drive path becomes
// program text (Windows-1252, '?' for what it cannot hold); any other path stays as typed.
std::string PathFromArgument(std::string_view argument);

// path as program text, for a message: a drive path as it is, any other path converted from the
// host's UTF-8 ('?' for what Windows-1252 cannot hold).
std::string PathText(std::string_view path);

}  // namespace platform
