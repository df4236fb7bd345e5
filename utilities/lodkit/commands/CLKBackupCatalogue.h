// The catalogue of a backup being made: the albums backed up so far, written as the XML catalogue
// and encrypted into "Backup.enc" in the first backup folder after each album. The new file is
// written beside the old one ("Backup.enc.new") and renamed over it, so a failure or a kill
// mid-write leaves the previous complete catalogue; the plain catalogue goes to a file in memory
// only and never reaches a disk. Owns its document and its list of albums. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "CAlbumList.h"
#include "CBackupXML.h"
#include "COrvoEncrypt.h"

class CLKBackupCatalogue {
  public:
    // The catalogue of a backup whose first folder is folder. Throws COrvoEncryptException 1.
    explicit CLKBackupCatalogue(const std::string& folder);
    CLKBackupCatalogue(const CLKBackupCatalogue&) = delete;
    CLKBackupCatalogue& operator=(const CLKBackupCatalogue&) = delete;

    // The path of "Backup.enc".
    const std::string& GetPath() const { return path_; }
    // The file the new catalogue is written to before it replaces "Backup.enc".
    std::string GetSideFile() const { return path_ + ".new"; }

    // Adds album (its tracks named after their backed-up files) and rewrites "Backup.enc",
    // encrypted with password. On failure the album is not added and "Backup.enc" stays as it
    // was. Throws CBackupXMLException or COrvoEncryptException.
    void Add(const CAlbum& album, const std::string& password);

  private:
    // Writes the catalogue of albums_, encrypted with password, into the side file.
    void WriteSideFile_(const std::string& password);

    std::string path_;      // "Backup.enc" in the first folder
    CAlbumList albums_;     // the albums in the catalogue, in backup order
    CBackupXML xml_;        // the document of albums_
    COrvoEncrypt encrypt_;  // password mode, no progress
};
