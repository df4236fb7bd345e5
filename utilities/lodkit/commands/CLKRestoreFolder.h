// The private folder a restore works in: a work folder (LKWorkFolder) made under the restore drive
// with a name that no file or folder there has yet ("Orvo Server Restore", then "(1)", "(2)" ...
// added). Decrypted tracks are files with no name in it (they go with their descriptors, also when
// the process is killed); the files named through it (placeholders) go when asked and at
// destruction, and then the marker and the folder. A folder of its names that LKWorkFolder::Prove
// proves, that a restore which no longer runs left holding its marker alone, is removed as it is
// found; nothing else is ever removed, an empty folder of such a name without the marker and the
// restore drive's own folder included. Main thread only.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "FolderHandle.h"
#include "Status.h"
#include "commands/LKWorkFolder.h"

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

    const std::string& GetPath() const { return work_.GetPath(); }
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
    static constexpr LKWorkFolderKind kKind = {kMarker, "Restore"};

    // Removes each folder of its names under under that RemoveIfLeft_ takes, and keeps the others
    // as leftovers.
    void RemoveLeftovers_(const std::string& under);
    // Removes the folder name of drive when it is proven a restore's that ended and holds its
    // marker alone; whether it went.
    static bool RemoveIfLeft_(const platform::FolderHandle& drive, const std::string& name);
    // Makes the folder under under in the first name free; *tried is the path tried last.
    platform::Status Make_(const std::string& under, std::string* tried);

    std::vector<std::string> leftovers_;  // the folders of its names found there
    std::set<std::string> files_;         // the host names of every path File gave out
    LKWorkFolder work_;                   // the folder
};
