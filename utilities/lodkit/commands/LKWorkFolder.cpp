#include "commands/LKWorkFolder.h"

#include <cerrno>

#include "FileSystem.h"
#include "FileSystemLimits.h"
#include "PathText.h"
#include "commands/LKFolderMarker.h"

namespace {

// What the marker of the folder called name of kind holds.
std::string MarkerText(LKWorkFolderKind kind, const std::string& name) {
    return std::string("lodkit ") + kind.title + " work folder " + name + "\n";
}

}  // namespace

platform::Status LKWorkFolder::Make(const std::string& under, const std::string& name) {
    platform::Status s;
    if (!parent_.IsOpen()) s = parent_.OpenGiven(under);
    const std::string path = platform::PathAppendName(under, name);
    if (s) s = platform::CreatePrivateFolder(path);
    if (!s) return s;
    s = folder_.OpenIn(parent_, name);  // the folder made just now, not a link put in its place
    // Locked before it holds its marker: a run that sees the marker and takes the lock knows that
    // the folder's maker has ended; one that takes the lock meanwhile finds no marker and leaves
    // it. On a file system that keeps no locks it goes on unlocked, and no run takes it for left.
    if (s) s = folder_.Lock(true);
    if (!s && platform::KeepsNoLocks(s.error())) s = platform::Status();
    if (s && !parent_.Holds(name, folder_)) s = platform::Status::FromError(ENOENT);  // replaced
    if (s) s = LKWriteFolderMarker(folder_, kind_.marker, MarkerText(kind_, name));
    if (!s) {
        // The folder made goes again, whichever step failed.
        if (!folder_.IsOpen() || !RemoveEmpty(kind_, parent_, name, folder_)) parent_.RemoveFolder(name);
        folder_.Close();
        return s;
    }
    name_ = name;
    path_ = path;
    return s;
}

bool LKWorkFolder::Remove() {
    return RemoveEmpty(kind_, parent_, name_, folder_);
}

LKWorkFolder::Found LKWorkFolder::Prove(LKWorkFolderKind kind, const platform::FolderHandle& parent,
                                        const std::string& name, platform::FolderLock* lock) {
    if (!lock->TryLockIn(parent, name)) return Found::kInUse;
    const platform::FolderHandle& folder = lock->Folder();
    if (!parent.Holds(name, folder) || !folder.IsOwnPrivate() ||
        !LKHasFolderMarker(folder, kind.marker, MarkerText(kind, name)))
        return Found::kNotOurs;
    return Found::kOurs;
}

bool LKWorkFolder::RemoveEmpty(LKWorkFolderKind kind, const platform::FolderHandle& parent,
                               const std::string& name, const platform::FolderHandle& folder) {
    // The marker stays with what is not this program's.
    if (LKHoldsOnlyMarker(folder, kind.marker)) folder.RemoveFile(kind.marker);
    return parent.Holds(name, folder) && parent.RemoveFolder(name).ok();  // empty ones only
}
