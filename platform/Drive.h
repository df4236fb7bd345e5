// Translation of the program's paths to host paths, done only where a path reaches the file
// system. A drive letter maps to a folder through the environment: LODKIT_DRIVE_E=/media/usb1
// makes "E:\x\y" the host path "/media/usb1/x/y"; as on a drive, ".." never climbs above that
// folder. A host path ("/tmp/x") passes unchanged; '\' in a relative path becomes '/'. Only a
// drive path holds program text (Windows-1252, PathText.h): the part after its drive letter is
// converted to UTF-8, the folder the variable names is taken as it is. Host and relative paths are
// the host's bytes already and are never converted. This is the one place where a path of the
// program becomes a HostPath. Thread-safe as long as nobody changes the environment.
#pragma once

#include <string>
#include <string_view>

#include "HostPath.h"
#include "Status.h"

namespace platform {

// The environment variable that maps drive letter: "LODKIT_DRIVE_E" for 'e' or 'E'.
std::string DriveVariable(char letter);

// Sets *host to the host path of path. Fails (ENOENT) for an empty path, for a network path
// ("\\server\share") and for a drive letter that no variable maps, with a text that names the
// variable to set; fails (EINVAL) for a path with a zero byte in it.
Status ToHostPath(std::string_view path, HostPath* host);
// ToHostPath for the host path's bytes.
Status ToHostPath(std::string_view path, std::string* host);

}  // namespace platform
