#include "backupset/CBackupXML.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "File.h"
#include "FileSystem.h"
#include "PathText.h"
#include "ShellPath.h"
#include "Text.h"
#include "backupset/CBackupXMLException.h"
#include "backupset/CCatalogueParser.h"
#include "backupset/COrvoEncrypt.h"
#include "backupset/COrvoEncryptException.h"

namespace {

// A failure reported with a text: the XML library's or the file system's.
struct XmlError {
    std::string text;
};

// A failed load (a file that cannot be opened or read, or is no catalogue), with its cause.
struct LoadFailed {
    std::string cause;
};

void WriteFile(const std::string& path, const std::vector<std::string_view>& pieces) {
    platform::File file;
    platform::Status s = file.Create(path);
    size_t put = 0;
    for (size_t i = 0; s && i < pieces.size(); ++i) s = file.Write(pieces[i].data(), pieces[i].size(), &put);
    if (s) s = file.Close();
    if (!s) throw XmlError{s.text()};
}

// Opens the catalogue file at relative below folder (the current folder when empty) into file,
// following no link from folder down: a regular file with one link, of at most the largest
// catalogue's size. Returns its size. A file refused for what it is throws XmlError with the
// reason; one that cannot be opened, LoadFailed with the cause.
uint64_t OpenCatalogue(const std::string& folder, const std::string& relative, platform::File* file) {
    platform::Status s = file->OpenRegular(folder.empty() ? "." : folder, relative);
    if (s.error() == ELOOP || s.error() == EINVAL || s.error() == EMLINK) throw XmlError{s.text()};
    uint64_t size = 0;
    if (s) s = file->Size(&size);
    if (!s) throw LoadFailed{s.text()};
    if (size > CBackupXML::kMaxCatalogueBytes)
        throw XmlError{"The file is larger than any catalogue: more than " +
                       std::to_string(CBackupXML::kMaxCatalogueBytes) + " bytes"};
    return size;
}

}  // namespace

CBackupXML::CBackupXML() = default;

CBackupXML::~CBackupXML() = default;

void CBackupXML::Initialise() {
    Release();
    loaded_ = std::make_unique<CCatalogueContents>();
}

void CBackupXML::Release() {
    loaded_.reset();
    written_.reset();
}

void CBackupXML::CreateDocument(const CAlbumList& albums) {
    Release();
    try {
        written_ = std::make_unique<CCatalogueText>();
        written_->AppendAlbums(albums);
    } catch (const std::exception&) {
        throw CBackupXMLException(CBackupXMLCodes::kCreate);
    }
}

void CBackupXML::AppendAlbum(const CAlbum& album) {
    if (written_ == nullptr) throw CBackupXMLException(CBackupXMLCodes::kNoDocument);
    try {
        written_->AppendAlbum(album);
    } catch (const std::exception&) {
        throw CBackupXMLException(CBackupXMLCodes::kCreate);
    }
}

void CBackupXML::RemoveLastAlbum() {
    written_->RemoveLastAlbum();
}

std::unique_ptr<CCatalogueText> CBackupXML::TextToSave_(const std::string& path) const {
    if (loaded_ == nullptr && written_ == nullptr) throw CBackupXMLException(CBackupXMLCodes::kNoDocument);
    if (written_ != nullptr) return nullptr;
    if (!loaded_->failure.empty())
        throw CBackupXMLException(CBackupXMLCodes::kSaveXml, platform::PathText(path), loaded_->failure);
    try {
        auto text = std::make_unique<CCatalogueText>();
        text->AppendAlbums(loaded_->albums);
        return text;
    } catch (const std::exception&) {
        throw CBackupXMLException(CBackupXMLCodes::kSave, platform::PathText(path));
    }
}

void CBackupXML::SaveDocument(const std::string& path) {
    const std::unique_ptr<CCatalogueText> loaded = TextToSave_(path);
    try {
        WriteFile(path, (loaded != nullptr ? *loaded : *written_).Pieces());
    } catch (const XmlError& e) {
        throw CBackupXMLException(CBackupXMLCodes::kSaveXml, platform::PathText(path), e.text);
    } catch (const std::exception&) {
        throw CBackupXMLException(CBackupXMLCodes::kSave, platform::PathText(path));
    }
}

void CBackupXML::SaveEncrypted(const std::string& path, COrvoEncrypt& encrypt, const char* password) {
    const std::unique_ptr<CCatalogueText> loaded = TextToSave_(path);
    const std::string side = SideFile(path);
    // Only regular files are written and change places: a link, a pipe or a device is refused before
    // anything is written, and so is a folder at path (a folder at the side file fails its write).
    for (const std::string& file : {path, side}) {
        platform::Status kind = platform::RegularFileStatus(file);
        if (!kind && kind.error() != ENOENT && !(file == side && platform::IsFolder(side)))
            throw CBackupXMLException(CBackupXMLCodes::kSaveXml, platform::PathText(file), kind.text());
    }
    encrypt.EncryptMemory((loaded != nullptr ? *loaded : *written_).Pieces(), side.c_str(), password);
    // The side file now keeps the catalogue written before, to be written over the next time.
    platform::Status s = platform::ExchangeFiles(side, path);
    if (s.error() == ENOENT || s.error() == EINVAL || s.error() == ENOTSUP || s.error() == ENOSYS)
        s = platform::RenameFile(side, path);  // the first catalogue, or a file system that cannot
    if (!s) throw CBackupXMLException(CBackupXMLCodes::kSaveXml, platform::PathText(path), s.text());
}

std::string CBackupXML::SideFile(const std::string& path) {
    return path + ".new";
}

void CBackupXML::RemoveSideFile(const std::string& path) {
    platform::DeleteFile(SideFile(path));  // a catalogue left there does no harm
}

void CBackupXML::LoadDocument(const std::string& path) {
    Load(platform::PathRemoveFileSpec(path), std::string(platform::PathFindFileName(path)), nullptr, nullptr,
         "");
}

void CBackupXML::LoadDocument(const std::string& root, const std::string& relative) {
    Load(root, relative, nullptr, nullptr, "");
}

void CBackupXML::LoadEncrypted(const std::string& root, const std::string& relative, COrvoEncrypt& decrypt,
                               const char* password, const std::string& notXml) {
    Load(root, relative, &decrypt, password, notXml);
}

void CBackupXML::CheckAbort_(const CPellaxException* failure) const {
    static const CAbortToken never{std::function<bool()>()};  // no token: only a failure says so
    (abort_ != nullptr ? *abort_ : never).ThrowIfAborted<CBackupXMLException>(failure);
}

void CBackupXML::Load(const std::string& root, const std::string& relative, COrvoEncrypt* decrypt,
                      const char* password, const std::string& notXml) {
    if (loaded_ == nullptr && written_ == nullptr) throw CBackupXMLException(CBackupXMLCodes::kNoDocument);
    const std::string path = platform::PathAppend(root, relative);
    try {
        platform::File file;
        const uint64_t total = OpenCatalogue(root, relative, &file);
        std::optional<COrvoEncrypt::MemoryDecryption> decryption;
        if (decrypt != nullptr) decryption.emplace(decrypt->DecryptMemory(password));
        // Each piece goes to the parser as it is read, and one broken early ends the read.
        CCatalogueParser parser;
        std::vector<char> piece(static_cast<size_t>(std::min<uint64_t>(total, pieceBytes_)));
        for (uint64_t at = 0; at < total;) {
            if (at > 0) CheckAbort_();
            const size_t wanted = static_cast<size_t>(std::min<uint64_t>(total - at, pieceBytes_));
            size_t got = 0;
            const platform::Status s = file.Read(piece.data(), wanted, &got);
            if (!s) throw LoadFailed{s.text()};
            if (decryption) decryption->Next(piece.data(), got);
            at += got;
            if (!parser.Feed(piece.data(), got) || got < wanted) break;  // broken, or shorter now
        }
        CCatalogueFailure failure;
        std::unique_ptr<CCatalogueContents> catalogue = parser.Finish([this] { CheckAbort_(); }, &failure);
        // Decrypted bytes that are no XML at all are, as a rule, those of a wrong password.
        if (catalogue == nullptr) throw LoadFailed{decrypt != nullptr && !failure.xml ? notXml : failure.why};
        Release();
        loaded_ = std::move(catalogue);
    } catch (const XmlError& e) {
        throw CBackupXMLException(CBackupXMLCodes::kLoadXml, platform::PathText(path), e.text);
    } catch (const std::runtime_error& e) {  // no parser
        throw CBackupXMLException(CBackupXMLCodes::kLoadXml, platform::PathText(path), e.what());
    } catch (const CBackupXMLException&) {
        throw;  // the abort
    } catch (const CPellaxException& e) {
        CheckAbort_(&e);  // the decryption's abort is the catalogue's
        throw;            // the decryption's failures
    } catch (const LoadFailed& e) {
        CBackupXMLException failure(CBackupXMLCodes::kLoad, platform::PathText(path));
        failure.AppendReason(e.cause);
        throw failure;
    } catch (...) {
        throw CBackupXMLException(CBackupXMLCodes::kLoad, platform::PathText(path));
    }
}

std::unique_ptr<CCatalogueContents> CBackupXML::ParseWritten_() const {
    CCatalogueParser parser;
    for (std::string_view piece : written_->Pieces()) parser.Feed(piece.data(), piece.size());
    CCatalogueFailure failure;
    std::unique_ptr<CCatalogueContents> catalogue = parser.Finish(nullptr, &failure);
    if (catalogue == nullptr) throw XmlError{failure.why};
    return catalogue;
}

void CBackupXML::ReadAlbums(CAlbumList& albums) {
    Read_(albums, false);
}

void CBackupXML::TakeAlbums(CAlbumList& albums) {
    Read_(albums, true);
}

void CBackupXML::Read_(CAlbumList& albums, bool take) {
    if (loaded_ == nullptr && written_ == nullptr) throw CBackupXMLException(CBackupXMLCodes::kNoDocument);
    try {
        std::unique_ptr<CCatalogueContents> parsed;
        CCatalogueContents* catalogue = loaded_.get();
        if (catalogue == nullptr) {
            parsed = ParseWritten_();
            catalogue = parsed.get();
        }
        CheckAbort_();
        if (take) {
            // Handed over whole: the list's elements are not copied, nor even moved one by one.
            if (albums.empty()) {
                albums.swap(catalogue->albums);
            } else {
                albums.insert(albums.end(), std::make_move_iterator(catalogue->albums.begin()),
                              std::make_move_iterator(catalogue->albums.end()));
            }
            catalogue->albums = CAlbumList();
        }
        // Every so many albums and tracks read, the abort is asked again.
        size_t read = 0;
        for (const CAlbum& album : catalogue->albums) {
            const size_t before = read / kElementsPerAbortQuestion;
            read += 1 + album.GetTracks().size();
            if (read / kElementsPerAbortQuestion != before) CheckAbort_();
            albums.push_back(album);
        }
        if (!catalogue->failure.empty()) throw XmlError{catalogue->failure};
    } catch (const XmlError& e) {
        throw CBackupXMLException(CBackupXMLCodes::kReadXml, e.text);
    } catch (const CPellaxException&) {
        throw;  // the abort
    } catch (const std::exception&) {
        throw CBackupXMLException(CBackupXMLCodes::kRead);
    }
}
