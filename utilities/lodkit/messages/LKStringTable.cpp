#include "messages/LKStringTable.h"

#include <algorithm>
#include <iterator>

namespace {

struct Entry {
    int id;
    const char* text;
    int reason = 0;  // the insert that holds why it happened, laid out as a reason (LKReason.h)
};

// Sorted by id. The texts are the system's own, exactly as operators and scripts see them.
constexpr Entry kEntries[] = {
    {3, "Media Stream Error: Failed to get media size as no file name was specified."},
    {4, "Media Stream Error: Failed to delete media as no file name was specified."},
    {5, "Media Stream Error: Failed to get media size due to file access error using %1."},
    {6, "Media Stream Error: Failed to get media size due to file size error using %1."},
    {7, "Media Stream Error: Failed to delete media %1."},
    {8, "Media Stream Error: Failed to get media as destination path is too long."},
    {9, "Media Stream Error: Failed to create folder '%1' for media."},
    {10, "Connection Error: Failed to connect to %1:%2!d! due to WSA Error."},
    {11, "Connection Error: Failed to connect to %1:%2!d! as socket already open."},
    {20, "Transaction Error: The transaction timed out after %1!d! seconds."},
    {21, "Transaction Error: The transaction failed as no event was set."},
    {22, "The transaction failed with the following error : %1"},
    // Not in the original table: Ctrl-C ends any wait.
    {23, "Transaction Error: The transaction has been aborted."},
    {30, "Orvo Server Error: Failed to get album list."},
    {31, "Orvo Server Error: Failed to get the track info. Album  '%1', Track  - '%2'"},
    {32, "Orvo Server Error: Failed to get track media for track '%1' id %2!u!.\r\n%3.", 3},
    {33, "Orvo Server Error: Failed to create album '%1'.\r\n%2.", 2},
    {34, "Orvo Server Error: Failed to create artist '%1'.\r\n%2.", 2},
    {35, "Orvo Server Error: Failed to create album '%1'. Require %2!u!K of free space. Only have %3!u!K."},
    {36, "Orvo Server Error: Failed to create album '%1'. It already exists."},
    {37, "Orvo Server Error: Failed to add track '%1' on album '%2'.\r\n%3.", 3},
    {38, "Orvo Server Error: Failed to delete track '%1'."},
    {39, "Orvo Server Error: Failed to delete album '%1'."},
    {40,
     "Orvo Server Error: Failed to create album '%1' as cannot get free disk space from the Orvo "
     "Server.\r\n%2.",
     2},
    {41, "Orvo Server Error: Failed to create album %1. Could not set album lookup information."},
    {42, "Orvo Server Error: Failed to get the list of playlists."},
    {43, "Orvo Server Error: Failed to get playlist tracks for '%1'."},
    // Not in the original table: an album whose CDDB id cannot be read is left out of the list.
    {45, "Orvo Server Error: Failed to read the CDDB id of album '%1'. It is left out."},
    {50, "Importer: Connecting to Orvo Server : IP - %1."},
    {51, "Importer: Connected to Orvo Server : Serial Number - %1."},
    {52, "Importer: Ensuring Orvo Server is not in standby."},
    {53, "Importer: Failed to check standby mode. Assuming Orvo Server is running"},
    {54, "Importer: Initializing communication."},
    {56, "Importer: Requesting albums."},
    {57, "Importer: Found %1!d! albums."},
    {58, "Importer: Getting info. for album %2!d! of %3!d! '%1'."},
    {60, "Completed "},
    {61, "Importer: Getting %2!d! of %3!d! '%1'."},
    {62, "Importer: No media for track %2!d! of %3!d! '%1'."},
    {64, "Importer: Closing connection."},
    {66, "Importer: Requesting information for %1!d! albums."},
    {69, "Importer: Requesting playlists."},
    {70, "Importer: Found %1!d! playlists."},
    {71, "Importer: Getting tracks data for playlist %1"},
    {74, "Importer Error: Import has been aborted."},
    {75, "Importer Error: Failed to connect to Orvo Server %1."},
    {76, "Importer Error: Failed to retrieve album info."},
    {77, "Importer Error: Failed to import album '%1'."},
    {78, "Importer Error: Not enough space, %1!d! Kbytes required, %2!d! Kbytes available."},
    {79, "Importer Error: Failed to retrieve playlist info."},
    {80, "Exporter: Connecting to Orvo Server : IP - %1."},
    {81, "Exporter: Connected to Orvo Server : Serial Number - %1."},
    {82, "Exporter: Ensuring Orvo Server is not in standby."},
    {83, "Exporter: Failed to check standby mode. Assuming Orvo Server is running."},
    {84, "Exporter: Initializing communication."},
    // Not in the original table: an album that may be a copy but whose tracks' details cannot all
    // be compared is held and kept.
    {85,
     "Exporter: Album %1 may be a copy on Orvo Server %2, but the details of its tracks cannot all be "
     "compared. It will not be transferred, and nothing of it is removed."},
    {86, "Exporter: Connecting for transfer."},
    // Not in the original table: a failed export that follows the deletion of the incomplete copy it
    // replaced says that neither is there.
    {87,
     "Exporter Error: The incomplete copy of album '%1' was removed from Orvo Server %2 to be replaced, "
     "and the album is not there now."},
    {88, "Exporter: Creating album '%1'."},
    {89, "Exporter: Sending %2!d! of %3!d! '%1'."},
    {90, "Exporter: Album %1 already exists. It will not be transferred."},
    {91, "Completed "},
    {92, "Exporter: Connection completed."},
    // Not in the original table: a destination album that may be a copy but stands for no album of
    // the run is named, with its count of tracks and its CDDB id where it has one (%4), and left as
    // it is; %5 says when it and the album held there are identical.
    {93,
     "Exporter: Album %1 on Orvo Server %2 may be a copy of more than one album. It is left as it is, and "
     "nothing of it is removed. It holds %3!d! tracks%4."},
    {94,
     "Exporter: Album %1 on Orvo Server %2 may be a copy of an album held there already. It is left as it "
     "is, and nothing of it is removed. It holds %3!d! tracks%4.%5"},
    {95, "Exporter: Removing tracks with no media."},
    // Not in the original table: an album left on a destination that the next run cannot know
    // again (no CDDB id, names not matched) is named with what to do about it.
    {96,
     "Exporter: Album '%1' stays on Orvo Server %2 as far as it was sent, and may be incomplete there. The "
     "next run will not replace it, since it has no CDDB id: please delete it there."},
    {97, "Exporter: Removing albums due to transfer error '%1'."},
    // Not in the original table: an album on a destination that is asked nothing more is named.
    {98, "Exporter: Album '%1' stays on Orvo Server %2 as far as it was sent, and may be incomplete there."},
    // Not in the original table: an album a removal may or may not have deleted is named as such.
    {99, "Exporter Error: Failed to remove album '%1' from Orvo Server %2. It may stay there incomplete."},
    {100, "Exporter: Filtering Albums."},
    // Not in the original table: a destination whose album list cannot be read is an error.
    {101, "Exporter Error: Failed to read the albums of Orvo Server %1. No albums will be exported to it."},
    {102, "Exporter: Album '%1' already exists. It will not be exported."},
    {103, "Exporter: Retrying removal of tracks with no media."},
    // Not in the original table: an album left incomplete by an earlier run is sent again, and one
    // that cannot be removed from a destination is named.
    {104,
     "Exporter: Album %1 holds %2!d! of its %3!d! tracks on Orvo Server %4. It will be removed and "
     "transferred again."},
    {105, "Exporter Error: Failed to remove album '%1' from Orvo Server %2. It stays there incomplete."},
    // Not in the original table: an incomplete copy stays until its replacement is fetched whole,
    // placeholders an earlier transfer left are removed, and one that stays is named.
    {106, "Exporter Error: Album '%1' was not replaced on Orvo Server %2. Its incomplete copy stays there."},
    {107,
     "Exporter: Album %1 holds %2!d! tracks with no media on Orvo Server %3 that an earlier transfer left. "
     "They will be removed."},
    {108,
     "Exporter: Failed to remove the track with no media '%1' of album '%2' from Orvo Server %3. It stays "
     "there."},
    {109, "Multi Exporter: Connecting to destinations."},
    {110, "Multi Exporter: The destination %1 has failed to connect."},
    {112, "Multi Exporter: Exporting album to '%1'."},
    {113, "Multi Exporter: Failed to export album to '%1'.\r\n%2", 2},
    // Not in the original table: a destination that stopped answering is left out of the rest of the run.
    {114,
     "Multi Exporter: The destination %1 has stopped answering. No more albums will be exported to "
     "it.\r\n%2",
     2},
    {116, "Multi Exporter: Filtering Albums"},
    {124, "Gateway Error: Failed to connect to server."},
    {125, "Gateway Error: Failed to connect to transfer connection.\r\n%1.", 1},
    {126, "Gateway Error: Failed to initialize connection."},
    {127, "Gateway Error: Failed to set standby mode on server."},
    {128, "Gateway Error: The command request timed out after %1!d! seconds."},
    {129,
     "Gateway Error: Cannot use this server because the version is not supported. Server version is %1. "
     "Require version %2 or above."},
    {130, "Cleaner Error: Cleaning has been aborted."},
    {131, "Cleaner: Orvo Server Clean Utility has started."},
    {132, "Cleaner: Conencting to %1."},
    {133, "Cleaner: Getting album information."},
    {134, "Cleaner: Found %1!d! albums."},
    {135, "Cleaner: Deleting album - %1."},
    {136, "Cleaner: Failed to delete the album.\r\n%1.", 1},
    {137, "Cleaner: Failed to delete the album."},
    {138, "Cleaner: Failed to connect to %1.\r\n."},
    {139, "Cleaner: Failed to connect to %1."},
    {140, "Cloner: Orvo Server Clone Utility Starting."},
    {143, "Cloner: %1!d! albums will be cloned."},
    {144, "Cloner: Cloning %2!d! of %3!d! '%1'."},
    {145, "Cloner Error: Failed to clone the album.\r\n%1.", 1},
    {146, "Cloner Error: Not enough disk space on %1. Require %2!d! Mb, only %3!d! Mb free."},
    {147, "Cloner Error: The folder '%1' does not exist and could not be created."},
    {148, "Cloner: Removed the folder '%1', left by a clone that did not end."},
    // Not in the original table: a folder of the form of a clone's own that is not this program's
    // (another user's, or without its marker) is named and left as it is.
    {149, "Cloner Warning: The folder '%1' is not this program's and has been left as it is."},
    {150, "Verifier: Orvo Server Verify Utility Starting."},
    {151, "Verifier: Need more than one destination in order to verify."},
    {152, "Verifier: Server %1 is the same as Server %2."},
    {153, "Verifier: Server %2 is the NOT same as Server %1."},
    {154, "Verifier: Album %1 is not the same on %2 as it is on %3."},
    {155, "Verifier: Album %1 does not exist on %2."},
    {160, "LogError: Could not open file %1."},
    {161, "Log Error: Could not write to %1 - %2."},
    {162, "Log Error: %1 could not hold %2!u! of %3!u! lines."},
    {170, "Exporter Error: Export has been aborted."},
    {171, "Exporter Error: Failed to connect to Orvo Server %1."},
    {172, "Exporter Error: Failed to export album %1."},
    {173, "BackupXML: Failed to initialize the backup XML document."},
    {174, "BackupXML: Failed to create XML for albums.%1.", 1},
    {175, "BackupXML: Failed to create XML for albums."},
    {176, "BackupXML: Failed to create albums from XML.%1.", 1},
    {177, "BackupXML: Failed to create albums from XML."},
    {178, "BackupXML: XML document is not initialized."},
    {179, "BackupXML: Failed to save XML file %1. %2.", 2},
    {180, "BackupXML: Failed to save XML file %1."},
    {181, "BackupXML: Failed to read XML file %1. %2.", 2},
    {182, "BackupXML: Failed to read XML file %1."},
    {183, "BackupXML: Reading the catalogue has been aborted."},
    {190, "Multi Exporter Error: Multiple export has been aborted."},
    {191, "Multi Exporter Error: All destinations have failed to be connected to."},
    {200, "Backup: Starting backup for %1."},
    {201, "Backup Error: No source or backup drives have been specified. Backup is aborted."},
    {202, "Backup: There is not enough free space on the drives. Another %1!d! Mb is required."},
    {203, "Backup Error: Run out of disk space during backup."},
    {204, "Backup Error: Failed to backup album tracks.\r\n%1.", 1},
    {205, "Backup: Album %2!d! of %3!d! '%1'."},
    {206,
     "Backup: The serial number used is shown below.\r\nPlease keep a note of this.\r\n It may be required "
     "for restore purposes.\r\n\r\n%1"},
    {207,
     "Backup Error: The backup file %1 already exists. Please move or delete all previous backup files."},
    {208, "Backup: The following folders were used during backup.%1"},
    {247, "Restore: Starting restore using %1."},
    {248, "Restore Error: No backup file or destinations have been specified. Restore is aborted."},
    {249,
     "Restore Warning: The folder %1 was left by an earlier restore and may hold decrypted tracks. Please "
     "delete it when no restore is running."},
    {250, "Restore Error: Failed to restore album '%1'. %2.", 2},
    {251, "Restore: Album %2!d! of %3!d! '%1'."},
    {252, "Restore: Decrypting track  %2!d! of %3!d! '%1'."},
    {253,
     "Restore Error: Not enough space on '%1'to decrypt the backup. A minimum space of %2!d! Kb required "
     "only %3!d! Kb free."},
    {255, "Restore: %1!d! albums will be restored."},
    {256, "Restore Error: Track %1!d! - %2 could not be restored.\r\nThe backup file %3 is missing."},
    {300, "Encrypt Error: Failed to initialize the Encryption API."},
    {301, "Encrypt Error: Failed to open the source file %1."},
    {302, "Encrypt Error: Failed to create the destination file %1."},
    {303, "Encrypt Error: Failed to create encryption user key."},
    {304, "Encrypt Error: Failed to get export key."},
    {305, "Encrypt Error: Failed export session key blob."},
    {306, "Encrypt Error: Failed to write key."},
    {307, "Encrypt Error: Failed to read from source."},
    {308, "Encrypt Error: Failed to encrypt data."},
    {309, "Encrypt Error: Failed to decrypt data."},
    {310, "Encrypt Error: Failed to write to destination."},
    {311, "Encrypt Error: Failed to import key."},
    {312, "Encrypt Error: User aborted."},
    {313, "Encrypt Error: Failed to get the file position."},
    {314, "Encrypt Error: There was a problem accessing a file."},
    {315, "Encrypt Error: Failed to get the file size."},
};

const Entry* FindEntry(int id) {
    auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                               [](const Entry& e, int key) { return e.id < key; });
    return it == std::end(kEntries) || it->id != id ? nullptr : it;
}

}  // namespace

bool LoadResString(int id, std::string& out) {
    out.clear();
    const Entry* entry = FindEntry(id);
    if (entry == nullptr) return false;
    out = entry->text;
    return !out.empty();
}

int LoadResReason(int id) {
    const Entry* entry = FindEntry(id);
    return entry == nullptr ? 0 : entry->reason;
}
