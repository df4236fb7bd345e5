// The folder a Clone works in, below its folder for temporary files: a work folder (LKWorkFolder)
// named ".lodkit-clone-" and 16 hex digits, a name no other folder there has. The importer's album
// folders go inside it. What such a folder holds, and the folder, are removed only where it is
// proven this program's and its lock shows its run ended; nothing else of the temp folder is ever
// touched. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Status.h"
#include "commands/LKWorkFolder.h"

class CLKCloneFolder {
  public:
    // The folder's name before its hex digits, and its marker file's name.
    static constexpr const char* kPrefix = ".lodkit-clone-";
    static constexpr const char* kMarker = "lodkit-clone";

    CLKCloneFolder() : work_(kKind) {}
    // Removes the folder as RemoveLeftovers would, then gives its lock up.
    ~CLKCloneFolder();
    CLKCloneFolder(const CLKCloneFolder&) = delete;
    CLKCloneFolder& operator=(const CLKCloneFolder&) = delete;

    // Makes the folder below temp, an existing folder (a link to one is followed); on failure
    // nothing is left and the Status says why. REQUIRES: GetPath().empty().
    platform::Status Make(const std::string& temp);
    // The folder made, empty before Make.
    const std::string& GetPath() const { return work_.GetPath(); }

    // Removes below temp each folder a Clone no longer running left: a folder itself (no link) of
    // this name form that LKWorkFolder::Prove proves. Of each, its album folders that hold track
    // files (LKIsTrackFileName) and nothing else go, then, when the marker is all that is left,
    // the marker and the folder; all of it through the folder opened for its proof. Failures are
    // ignored: what cannot be removed stays. The paths of the folders removed whole; *foreign is
    // set to the paths of the folders of the form whose lock was taken but whose proof failed,
    // left whole.
    static std::vector<std::string> RemoveLeftovers(const std::string& temp,
                                                    std::vector<std::string>* foreign);

    // The seam between proof and removal for tests: while set, seam is called in each album folder
    // removed, once its entries are known and before any goes. REQUIRES: main thread.
    static void SetBeforeRemoval(std::function<void()> seam);

  private:
    static constexpr LKWorkFolderKind kKind = {kMarker, "Clone"};

    LKWorkFolder work_;  // the folder, once made
};
