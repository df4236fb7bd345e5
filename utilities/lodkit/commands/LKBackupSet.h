// The layout of a backup set, shared by the Backup command that writes it and the Restore command
// that reads it: the folder "Orvo Server Backup" at the root of every drive used, the catalogue
// files in the folder on the first drive, the rule that turns a drive text into that folder, and
// the two forms of a path in a set (a drive letter's, a host path's). No state; any thread.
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

// Splits path, a file name from a set's catalogue (or the set's catalogue itself), into the folder
// it is opened from and its path below that folder, so that every folder of that path is opened
// without following a link (File::OpenRegular, which also refuses a ".", ".." or empty component).
// Two forms lie in a set: a drive letter's, "E:\Orvo Server Backup\..." of any drive letter
// (either separator), opened from the drive's root "E:\" (the folder its variable names); and a host
// path holding a folder "Orvo Server Backup" as any of its components, as Backup makes one below
// each host path it is given ("/x/u1/Orvo Server Backup/..."), opened from "/" (its whole path
// relative). False for a path with no file below such a folder, and for a name of neither form (no
// drive letter, no leading '/'), which lies outside every set.
bool LKSplitSetPath(const std::string& path, std::string* root, std::string* relative);
