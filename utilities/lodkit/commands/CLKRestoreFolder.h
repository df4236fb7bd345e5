// The private folder a restore works in: made under the restore drive with a name that no file or
// folder there has yet ("Orvo Server Restore", then "(1)", "(2)" ... added), open to its owner only
// (0700), locked (platform::FolderLock) while the restore runs, and holding from its first moment a
// marker file that names it (LKFolderMarker.h). Decrypted tracks are files with no name in it (they
// go with their descriptors, also when the process is killed); the files named through it
// (placeholders) go when asked and at destruction, and then the marker and the folder. A folder of
// its names whose marker proves it this program's, that a restore which no longer runs left holding
// its marker alone, is removed as it is found, when it is this user's and open to its owner only;
// nothing else is ever removed, an empty folder of such a name without the marker and the restore
// drive's own folder included. Every removal goes through the folders opened, never through a path
// looked up again. Main thread only.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "FolderHandle.h"
#include "FolderLock.h"

class CLKRestoreFolder {
  public:
    // The folder's name before any "(n)".
    static constexpr const char* kName = "Orvo Server Restore";
    // Its marker file's name.
    static constexpr const char* kMarker = "lodkit-restore";

    // Makes the folder under the folder under. Throws CFileMediaException 7.
    explicit CLKRestoreFolder(const std::string& under);
    ~CLKRestoreFolder();
    CLKRestoreFolder(const CLKRestoreFolder&) = delete;
    CLKRestoreFolder& operator=(const CLKRestoreFolder&) = delete;

    const std::string& GetPath() const { return path_; }
    // The folders (not links) of the folder's names that were there already and stay, in the order
    // tried: left by a restore that did not end holding something, one still running, or one
    // without this program's marker or not this user's.
    const std::vector<std::string>& GetLeftovers() const { return leftovers_; }
    // The path of the file name (program text, one component) in the folder; the file there is
    // removed with the folder.
    std::string File(const std::string& name);
    // Deletes every file named through File so far (failures ignored) and forgets them.
    void RemoveFiles();

  private:
    std::string path_;                    // the folder made
    std::string name_;                    // its name in drive_
    std::vector<std::string> leftovers_;  // the folders of its names found there
    std::set<std::string> files_;         // the host names of every path File gave out
    platform::FolderHandle drive_;        // the folder it was made under
    platform::FolderLock lock_;           // held on path_ for the folder's life
};
