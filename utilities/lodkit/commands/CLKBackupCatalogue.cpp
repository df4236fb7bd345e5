/*
 * Holds the catalogue document in memory and rewrites the encrypted file after each change. Write
 * and Add both record that a side file may exist, so the destructor removes it.
 */
#include "commands/CLKBackupCatalogue.h"

#include "ShellPath.h"
#include "backupset/LKBackupSet.h"

CLKBackupCatalogue::CLKBackupCatalogue(const std::string& folder)
    : path_(platform::PathAppend(folder, kCatalogueFileName)),
      encrypt_(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0) {
    xml_.CreateDocument(CAlbumList());
}

CLKBackupCatalogue::~CLKBackupCatalogue() {
    if (wroteSide_) CBackupXML::RemoveSideFile(path_);
}

void CLKBackupCatalogue::Write(const std::string& password) {
    wroteSide_ = true;
    xml_.SaveEncrypted(path_, encrypt_, password.c_str());
}

void CLKBackupCatalogue::Add(const CAlbum& album, const std::string& password) {
    xml_.AppendAlbum(album);  // on failure the document stays as it was
    try {
        // Set before saving, because a save that throws may already have left a side file.
        wroteSide_ = true;
        xml_.SaveEncrypted(path_, encrypt_, password.c_str());
    } catch (...) {
        // Drops the album again so the document matches the file on disk.
        xml_.RemoveLastAlbum();
        throw;
    }
}
