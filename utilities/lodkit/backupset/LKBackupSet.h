// The layout of a backup set, shared by the Backup command that writes it and the Restore command
// that reads it: the folder "Orvo Server Backup" at the root of every drive used, the catalogue
// files in the folder on the first drive, the rule that turns a drive text into that folder, and
// the two forms of a path in a set, each with its own grammar (a drive letter's, a host path's).
// No state; any thread.
#pragma once

#include <string>

// The folder of a backup set at the root of each drive.
constexpr const char* kBackupFolderName = "Orvo Server Backup";
// The encrypted catalogue, in the folder on the first drive.
constexpr const char* kCatalogueFileName = "Backup.enc";
// The plain catalogue that "-NoDecrypt" reads.
constexpr const char* kPlainCatalogueFileName = "Backup.xml";

// The backup folder on the drive of drive: a lone letter ("D") gets ":" first, then the folder
// goes at the root ("D", "D:" and "D:\Data" all give "D:\Orvo Server Backup"). A host path stands
// for a drive of its own: "/media/usb1" gives "/media/usb1/Orvo Server Backup", the host path
// taken, when it exists, as the system reaches it (its links resolved, no "." or ".."), so that
// every name Backup writes below it is one that Restore reads. So is a path without a drive letter: a
// relative one stands for the current folder, a rooted one ("\") for the host's root "/".
std::string LKBackupFolder(const std::string& drive);

// The two grammars of a path in a set, each splitting path, a file name from a set's catalogue (or
// the set's catalogue itself), into the folder it is opened from and its path below that folder,
// so that every folder of that path is opened without following a link (File::OpenRegular, which
// also refuses a ".", ".." or empty component). Each is false, leaving *root and *relative as they
// were, for a path it does not read as a file below a backup folder.
//
// The drive-letter grammar: "E:\Orvo Server Backup\<more>", of any drive letter, either separator
// after the letter's ':' and after the folder, is opened from the drive's root "E:\" (the folder
// its variable names). The folder is the drive's root's only ("E:\Data\Orvo Server Backup\x" is
// in no set), its name exact, and "E:x" (relative to the drive's current folder) is no such path.
bool LKSplitSetDrivePath(const std::string& path, std::string* root, std::string* relative);
// The host-path grammar: a path from '/' that holds a folder "Orvo Server Backup" as any of its
// components, '/' after it, as Backup makes one below each host path it is given
// ("/x/u1/Orvo Server Backup/<more>"), is opened from "/": its whole path below "/" is relative.
bool LKSplitSetHostPath(const std::string& path, std::string* root, std::string* relative);
// Either grammar: false for a path with no file below a backup folder, and for a name of neither
// form (no drive letter, no leading '/'), which lies outside every set.
bool LKSplitSetPath(const std::string& path, std::string* root, std::string* relative);

// The host root of path, a file of a set in the form Backup gives one below a host path
// ("<root>/Orvo Server Backup/<album>/<file>"): into *root the text before "/Orvo Server Backup"
// ("/x/u1"; "" for a set at the host's root "/"). False, *root as it was, for a path of another
// form, and for one whose root holds an empty, "." or ".." component.
bool LKSetHostRoot(const std::string& path, std::string* root);
// Where path lies once its set has moved to the backup folder folder (of either form): a path whose
// host root (LKSetHostRoot) is from becomes folder with the album's folder and the file below it,
// names as the host holds them (PathAppendName of a HostPath: below a drive letter their program
// text); any other path stays as it is.
std::string LKMovedSetPath(const std::string& path, const std::string& from, const std::string& folder);
