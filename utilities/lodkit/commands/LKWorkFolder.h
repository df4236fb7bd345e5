// The protocol of the program's work folders (a Clone's, a Restore's), held once: a folder made
// exclusively below a folder given, open to its owner only (0700, where its file system keeps
// modes), locked through its descriptor for its run's life (where it keeps locks), and holding
// from its first moment a marker file that names it (LKFolderMarker.h). A folder of a work
// folder's form that another run left is proven before anything of it goes: its lock can be
// taken, it is the folder its name names, it belongs to the user the program runs as with the
// mode it was given, and its marker names it. What is removed goes through the folders opened for
// the proof, never through a path looked up again. Owns its descriptors; main thread only.
#pragma once

#include <string>

#include "FolderHandle.h"
#include "FolderLock.h"
#include "Status.h"

// What tells the work folders of one command: the marker's file name (one component) and the
// word its text names them by ("lodkit <title> work folder <name>").
struct LKWorkFolderKind {
    const char* marker;
    const char* title;
};

class LKWorkFolder {
  public:
    // What a folder of a work folder's form, found by its name, is.
    enum class Found {
        kInUse,    // its lock cannot be taken: its run goes on (or it cannot be opened as a folder)
        kNotOurs,  // locked, but its proof failed: another user's, of another mode, or its marker wrong
        kOurs,     // locked and proven: a run of this program left it; the lock is held
    };

    explicit LKWorkFolder(LKWorkFolderKind kind) : kind_(kind) {}
    // Gives the lock up; removes nothing (Remove does).
    ~LKWorkFolder() = default;
    LKWorkFolder(const LKWorkFolder&) = delete;
    LKWorkFolder& operator=(const LKWorkFolder&) = delete;

    // Makes the folder name (one component, ASCII) below under, an existing folder (a
    // link to one is followed), locks it and writes its marker. EEXIST when something of that name
    // is there; on any failure nothing of it is left. REQUIRES: !IsMade().
    platform::Status Make(const std::string& under, const std::string& name);
    bool IsMade() const { return !path_.empty(); }
    // The folder made (a path of under's form); empty before Make.
    const std::string& GetPath() const { return path_; }
    // The folder made, open. REQUIRES: IsMade().
    const platform::FolderHandle& Folder() const { return folder_; }
    // Removes the marker when it is all the folder holds, then the folder when it is empty; whether
    // the folder went. REQUIRES: IsMade().
    bool Remove();

    // Takes the lock of the folder name of parent into *lock and proves it a work folder of kind
    // that a run which no longer runs left. REQUIRES: !lock->IsHeld().
    static Found Prove(LKWorkFolderKind kind, const platform::FolderHandle& parent, const std::string& name,
                       platform::FolderLock* lock);
    // Remove for the folder name of parent, open as folder, of kind.
    static bool RemoveEmpty(LKWorkFolderKind kind, const platform::FolderHandle& parent,
                            const std::string& name, const platform::FolderHandle& folder);

  private:
    LKWorkFolderKind kind_;          // its marker and title
    std::string name_;               // its name in parent_; empty before Make
    std::string path_;               // its path; empty before Make
    platform::FolderHandle parent_;  // the folder it is made in, once Make opened it
    platform::FolderHandle folder_;  // the folder made, locked through it where locks are kept
};
