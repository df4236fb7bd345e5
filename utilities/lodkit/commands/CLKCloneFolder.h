// The folder a Clone works in, below its folder for temporary files: a name no other folder there
// has (".lodkit-clone-" and 16 hex digits, made exclusively, open to its owner only where the file
// system keeps modes), locked through its descriptor for the run's life where it keeps locks, and
// holding from its first moment a marker file that names it. The importer's album folders go
// inside it. What such a folder holds, and the folder, are removed only where its marker proves it
// this program's and its lock shows its run ended; nothing else of the temp folder is ever
// touched. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FolderHandle.h"
#include "FolderLock.h"
#include "Status.h"

class CLKCloneFolder {
  public:
    // The folder's name before its hex digits, and its marker file's name.
    static constexpr const char* kPrefix = ".lodkit-clone-";
    static constexpr const char* kMarker = "lodkit-clone";

    CLKCloneFolder() = default;
    // Removes the folder as RemoveLeftovers would, then gives its lock up.
    ~CLKCloneFolder();
    CLKCloneFolder(const CLKCloneFolder&) = delete;
    CLKCloneFolder& operator=(const CLKCloneFolder&) = delete;

    // Makes the folder below temp, an existing folder (a link to one is followed), locked where
    // the file system keeps locks and open to its owner only where it keeps modes; on failure
    // nothing is left and the Status says why. REQUIRES: GetPath().empty().
    platform::Status Make(const std::string& temp);
    // The folder made, empty before Make.
    const std::string& GetPath() const { return path_; }

    // Removes below temp each folder a Clone no longer running left: a folder itself (no link) of
    // this name form, whose lock can be taken, that belongs to the user the program runs as, is
    // open to its owner only and holds a marker, a regular file naming it. Of each, its album
    // folders that hold track files (CTrack::IsMediaFileName) and nothing else go, then, when the
    // marker is all that is left, the marker and the folder; all of it through the folder opened
    // for its proof, never through its path again. Failures are ignored: what cannot be removed
    // stays. The paths of the folders removed whole; *foreign is set to the paths of the folders of
    // the form whose lock was taken but whose proof failed, left whole.
    static std::vector<std::string> RemoveLeftovers(const std::string& temp,
                                                    std::vector<std::string>* foreign);

    // The seam between proof and removal for tests: while set, seam is called in each album folder
    // removed, once its entries are known and before any goes. REQUIRES: main thread.
    static void SetBeforeRemoval(std::function<void()> seam);

  private:
    std::string path_;               // the folder made; empty before Make
    std::string name_;               // its name in parent_
    platform::FolderHandle parent_;  // the temp folder it was made in
    platform::FolderHandle folder_;  // the folder made, locked through it from just after it is made
};
