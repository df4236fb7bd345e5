// The layout of a backup set, shared by the Backup command that writes it and the Restore command
// that reads it: the folder "Orvo Server Backup" at the root of every drive used, the catalogue
// files in the folder on the first drive, and the rule that turns a drive text into that folder.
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
// for a drive of its own: "/media/usb1" gives "/media/usb1/Orvo Server Backup".
std::string LKBackupFolder(const std::string& drive);

// Splits path, a file name from a set's catalogue (or the set's catalogue itself), into the root
// that its backup folder lies in and its path from there ("Orvo Server Backup" first), so that
// every folder from the root down is opened without following a link (File::OpenRegular, which
// also refuses a path that climbs out). The backup folder is "Orvo Server Backup" at the root of a
// Windows-form path: "E:\Orvo Server Backup\..." of any drive letter has the root "E:\", a
// rooted or relative one the root "\" or "" (the current folder); in a host path it is the first
// component of that name, as Backup makes one below each host path it is given: "/x/u1/Orvo
// Server Backup/..." has the root "/x/u1". False for a path with no file below such a folder.
bool LKSplitSetPath(const std::string& path, std::string* root, std::string* relative);
