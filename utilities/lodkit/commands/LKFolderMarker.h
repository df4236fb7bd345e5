// The marker file that each work folder of this program holds from its first moment: a regular file
// of one link whose text names the folder. A folder is removed only where its marker proves it this
// program's (and its lock shows its run ended); its name alone proves nothing. Each reaches the
// folder through its open handle, never through a path looked up again. No state; main thread, as
// the commands.
#pragma once

#include <string>

#include "FolderHandle.h"
#include "Status.h"

// Creates the file marker (one component) in folder, which must not hold one, with text.
platform::Status LKWriteFolderMarker(const platform::FolderHandle& folder, const char* marker,
                                     const std::string& text);
// Whether folder holds the file marker, a regular file of one link reached through no link, whose
// contents are text and nothing more.
bool LKHasFolderMarker(const platform::FolderHandle& folder, const char* marker, const std::string& text);
// Whether folder holds its marker and nothing else: what a run of a work folder that wrote its
// marker and was then killed, or ended, leaves when no file of it has a name.
bool LKHoldsOnlyMarker(const platform::FolderHandle& folder, const char* marker);
