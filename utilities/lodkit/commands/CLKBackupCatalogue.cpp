#include "CLKBackupCatalogue.h"

#include "LKBackupSet.h"
#include "ShellPath.h"

CLKBackupCatalogue::CLKBackupCatalogue(const std::string& folder)
    : path_(platform::PathAppend(folder, kCatalogueFileName)),
      encrypt_(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0) {
    xml_.CreateDocument(albums_);
}

CLKBackupCatalogue::~CLKBackupCatalogue() {
    if (wroteSide_) CBackupXML::RemoveSideFile(path_);
}

void CLKBackupCatalogue::Add(const CAlbum& album, const std::string& password) {
    albums_.push_back(album);
    try {
        xml_.AppendAlbum(album);
        wroteSide_ = true;
        xml_.SaveEncrypted(path_, encrypt_, password.c_str());
    } catch (...) {
        albums_.pop_back();
        xml_.CreateDocument(albums_);  // the document of the albums before this one
        throw;
    }
}
