// The catalogue of a backup being made: the albums backed up so far, written as the XML catalogue
// and encrypted into "Backup.enc" in the first backup folder after each album. The document grows
// by one album at a time and is encrypted straight from memory into the side file
// ("Backup.enc.new"), which then changes places with "Backup.enc"; a failure or a kill mid-write
// leaves the previous complete catalogue, and the plain catalogue never reaches a disk. The side
// file, holding the catalogue before the last, is removed when the object goes. Owns its document.
// Main thread only.
#pragma once

#include <string>

#include "backupset/CBackupXML.h"
#include "backupset/COrvoEncrypt.h"
#include "media/CAlbumList.h"

class CLKBackupCatalogue {
  public:
    // The catalogue of a backup whose first folder is folder. Throws COrvoEncryptException 1 or
    // CBackupXMLException 3.
    explicit CLKBackupCatalogue(const std::string& folder);
    // Removes the side file, if this object wrote one.
    ~CLKBackupCatalogue();
    CLKBackupCatalogue(const CLKBackupCatalogue&) = delete;
    CLKBackupCatalogue& operator=(const CLKBackupCatalogue&) = delete;

    // The path of "Backup.enc".
    const std::string& GetPath() const { return path_; }

    // Writes "Backup.enc" with the albums added so far (none yet: an empty catalogue), encrypted
    // with password. Throws CBackupXMLException or COrvoEncryptException.
    void Write(const std::string& password);
    // Adds album (its tracks named after their backed-up files) and rewrites "Backup.enc",
    // encrypted with password. On failure the album is not added and "Backup.enc" stays as it
    // was. Throws CBackupXMLException or COrvoEncryptException.
    void Add(const CAlbum& album, const std::string& password);

  private:
    std::string path_;        // "Backup.enc" in the first folder
    CBackupXML xml_;          // the albums in the catalogue, in backup order
    COrvoEncrypt encrypt_;    // password mode, no progress
    bool wroteSide_ = false;  // a side file of this backup may be there
};
