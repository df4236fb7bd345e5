#include "CLKBackupCatalogue.h"

#include "CBackupXMLException.h"
#include "FileSystem.h"
#include "LKBackupSet.h"
#include "LKPlatformError.h"
#include "MemoryFile.h"
#include "PathText.h"
#include "ShellPath.h"

namespace {

// CBackupXMLException codes.
enum : int {
    kSaveXml = 7,
    kSave = 8,
};

}  // namespace

CLKBackupCatalogue::CLKBackupCatalogue(const std::string& folder)
    : path_(platform::PathAppend(folder, kCatalogueFileName)),
      encrypt_(nullptr, nullptr, COrvoEncrypt::kBaseProvider, COrvoEncrypt::kRsaFull, 0) {}

void CLKBackupCatalogue::Add(const CAlbum& album, const std::string& password) {
    albums_.push_back(album);
    try {
        WriteSideFile_(password);
        platform::Status s = platform::RenameFile(GetSideFile(), path_);
        if (!s) throw CBackupXMLException(kSaveXml, platform::PathText(path_), s.text());
    } catch (...) {
        albums_.pop_back();
        platform::DeleteFile(GetSideFile());
        throw;
    }
}

void CLKBackupCatalogue::WriteSideFile_(const std::string& password) {
    platform::MemoryFile plain;
    platform::Status s = plain.Create(kPlainCatalogueFileName);
    if (!s) {
        CBackupXMLException e(kSave, platform::PathText(platform::PathAppend(
                                         platform::PathRemoveFileSpec(path_), kPlainCatalogueFileName)));
        AppendPlatformError(e, s);
        throw e;
    }
    xml_.CreateDocument(albums_);
    xml_.SaveDocument(plain.path());
    const std::string side = GetSideFile();
    encrypt_.EncryptFile(plain.path().c_str(), side.c_str(), password.c_str());
}
