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

// Splits path, a file name from a set's catalogue, into the backup folder it lies in and its path
// below that folder (which may still climb out; File::OpenRegular refuses that): the backup folder
// of the drive it names ("E:\Orvo Server Backup\...", any drive letter), or setFolder, the backup
// folder of the set's first drive (which a backup to a host path names as it is). False for a path
// in neither.
bool LKSplitSetPath(const std::string& path, const std::string& setFolder, std::string* folder,
                    std::string* relative);
