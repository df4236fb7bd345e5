#include "backupset/CBackupXML.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "File.h"
#include "FileSystem.h"
#include "PathText.h"
#include "ShellPath.h"
#include "Text.h"
#include "backupset/CBackupXMLException.h"
#include "backupset/COrvoEncrypt.h"
#include "backupset/COrvoEncryptException.h"
#include "backupset/CatalogueNames.h"

// What a document holds: the albums that read, each with its tracks, in document order, and why
// the album after them did not read (empty: every album did).
struct CBackupXML::Catalogue {
    CAlbumList albums;
    std::string failure;
};

namespace {

using namespace catalogue;

// A failure reported with a text: the XML library's or the file system's.
struct XmlError {
    std::string text;
};

// A failed load (a file that cannot be opened or read, or is no catalogue), with its cause.
struct LoadFailed {
    std::string cause;
};

// Why a parse gave no catalogue, and whether what it read was XML at all: a document whose root
// element was begun (cut short, broken further on, another root), that declares a document type
// or that is empty is, the bytes of a wrong password are not.
struct ParseFailure {
    std::string why;
    bool xml = false;
};

std::string FromUtf8(const xmlChar* text) {
    return platform::Utf8ToCp1252(reinterpret_cast<const char*>(text));
}

// An element as the parser reports it: its name, its line and its attributes (for each, its
// name, prefix, namespace, and value from its first byte to its end, in UTF-8).
class Element {
  public:
    Element(const xmlChar* name, int line, int count, const xmlChar** attributes)
        : name_(name), line_(line), count_(count), attributes_(attributes) {}

    // The value of attribute name in no namespace in UTF-8, or false when it has none.
    bool GetRaw(const char* name, std::string* value) const {
        for (int i = 0; i < count_; ++i) {
            const xmlChar** attribute = attributes_ + 5 * i;
            if (attribute[2] != nullptr ||
                std::strcmp(reinterpret_cast<const char*>(attribute[0]), name) != 0)
                continue;
            // The parser leaves an ampersand, however the document wrote it, as its character
            // reference; every other reference it has replaced.
            const std::string_view raw(reinterpret_cast<const char*>(attribute[3]),
                                       static_cast<size_t>(attribute[4] - attribute[3]));
            value->clear();
            for (size_t at = 0;;) {
                const size_t amp = raw.find("&#38;", at);
                value->append(raw.substr(at, amp == std::string_view::npos ? raw.npos : amp - at));
                if (amp == std::string_view::npos) break;
                *value += '&';
                at = amp + 5;
            }
            return true;
        }
        return false;
    }

    std::string GetText(const char* name) const {
        std::string value;
        if (!GetRaw(name, &value))
            throw XmlError{"The element " + Name() + " has no attribute \"" + name + "\""};
        return platform::Utf8ToCp1252(value);
    }

    // A 32-bit signed decimal integer, blanks around it allowed.
    int32_t GetInt(const char* name) const {
        std::string value = GetText(name);
        const char* begin = value.c_str();
        char* end = nullptr;
        errno = 0;
        long long number = std::strtoll(begin, &end, 10);
        while (end != nullptr && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')) ++end;
        if (end == begin || *end != '\0' || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) {
            throw XmlError{"The attribute \"" + std::string(name) + "\" of the element " + Name() +
                           " is not an integer: \"" + value + "\""};
        }
        return static_cast<int32_t>(number);
    }

  private:
    std::string Name() const { return FromUtf8(name_) + " on line " + std::to_string(line_); }

    const xmlChar* name_;
    int line_;
    int count_;
    const xmlChar** attributes_;
};

// An album or a track as its element gave it, or why it did not read.
template <typename T>
struct Pending {
    T value;
    std::string failure;
};

// The parser of one catalogue, fed its bytes piece after piece: it keeps the albums and tracks
// the elements give, and no document. No network, no entity substitution, no DTD, no printed
// errors; a document that declares a document type, or whose root is another, is refused at once.
class CatalogueParser {
  public:
    CatalogueParser() {
        xmlSAXHandler handler;
        std::memset(&handler, 0, sizeof handler);
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = &CatalogueParser::StartElement;
        handler.endElementNs = &CatalogueParser::EndElement;
        handler.internalSubset = &CatalogueParser::DocumentType;
        handler.serror = &CatalogueParser::Quiet;
        context_ = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
        if (context_ == nullptr) throw XmlError{"The XML parser could not be made"};
        xmlCtxtUseOptions(context_, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    }
    ~CatalogueParser() {
        if (context_->myDoc != nullptr) xmlFreeDoc(context_->myDoc);
        xmlFreeParserCtxt(context_);
    }
    CatalogueParser(const CatalogueParser&) = delete;
    CatalogueParser& operator=(const CatalogueParser&) = delete;

    // Parses the next size bytes; false once the document is broken or refused: the rest need
    // not come.
    bool Feed(const char* data, size_t size) {
        if (failed_) return false;
        for (size_t i = 0; !nonBlank_ && i < size; ++i) nonBlank_ = !IsBlank(data[i]);
        failed_ = xmlParseChunk(context_, data, static_cast<int>(size), 0) != 0;
        return !failed_;
    }

    // Ends the document: what it holds, its albums' tracks grouped (step runs once per
    // CBackupXML::kElementsPerAbortQuestion albums and tracks), or null with failure saying why.
    std::unique_ptr<CBackupXML::Catalogue> Finish(const std::function<void()>& step, ParseFailure* failure) {
        bool cutShort = false;
        if (!failed_) {
            ending_ = true;
            failed_ = xmlParseChunk(context_, nullptr, 0, 1) != 0;
            cutShort = failed_ && !rootEnded_;                          // the end came inside the document
            if (!failed_ && refused_.empty()) refused_ = rootRefused_;  // a whole root's tag at the end
        }
        if (!refused_.empty()) {
            *failure = ParseFailure{refused_, true};
        } else if (!nonBlank_) {
            *failure = ParseFailure{"The file is empty", true};
        } else if (cutShort) {
            const xmlError* error = xmlCtxtGetLastError(context_);
            *failure = ParseFailure{"The file is cut short: it ends on line " +
                                        std::to_string(error != nullptr ? error->line : 0) +
                                        " before the end of its catalogue",
                                    rootBegun_};
        } else if (failed_ || !context_->wellFormed) {
            *failure = ParseFailure{ErrorText(), rootBegun_};
        } else {
            return Group(step);
        }
        return nullptr;
    }

  private:
    enum class Section { kNone, kAlbums, kTracks };

    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static CatalogueParser& Of(void* parser) { return *static_cast<CatalogueParser*>(parser); }

    static void Quiet(void*, xmlErrorPtr) {}

    static void DocumentType(void* parser, const xmlChar*, const xmlChar*, const xmlChar*) {
        Of(parser).Refuse("The file declares a document type, which no catalogue does");
    }

    static void StartElement(void* parser, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri,
                             int, const xmlChar**, int count, int, const xmlChar** attributes) {
        CatalogueParser& self = Of(parser);
        const bool plain = uri == nullptr;  // in no namespace
        const int depth = self.depth_++;
        if (depth == 0) {
            self.rootBegun_ = true;
            self.CheckRoot(name, prefix, uri);
        } else if (depth == 1 && plain) {
            if (std::strcmp(reinterpret_cast<const char*>(name), kAlbums) == 0)
                self.section_ = Section::kAlbums;
            if (std::strcmp(reinterpret_cast<const char*>(name), kTracks) == 0)
                self.section_ = Section::kTracks;
        } else if (depth == 2) {
            const Element element(name, xmlSAX2GetLineNumber(self.context_), count, attributes);
            if (self.section_ == Section::kAlbums) {
                self.ReadAlbum(element);
            } else if (self.section_ == Section::kTracks && plain &&
                       std::strcmp(reinterpret_cast<const char*>(name), kTrack) == 0) {
                self.ReadTrack(element);
            }
        }
    }

    static void EndElement(void* parser, const xmlChar*, const xmlChar*, const xmlChar*) {
        CatalogueParser& self = Of(parser);
        const int depth = --self.depth_;
        if (depth == 1) self.section_ = Section::kNone;
        if (depth == 0) self.rootEnded_ = true;
    }

    // Refuses a root element other than the catalogue's; one the end of the bytes completes may be
    // a name cut short: it is refused only when the document then proves whole.
    void CheckRoot(const xmlChar* name, const xmlChar* prefix, const xmlChar* uri) {
        std::string qualified = FromUtf8(name);
        if (prefix != nullptr) qualified = FromUtf8(prefix) + ":" + qualified;
        const std::string in = uri == nullptr ? "" : " in the namespace \"" + FromUtf8(uri) + "\"";
        std::string why;
        if (std::strcmp(reinterpret_cast<const char*>(name), kRoot) != 0) {
            why = "The file holds no catalogue: its root element is \"" + qualified + "\"" + in + ", not \"" +
                  kRoot + "\"";
        } else if (uri != nullptr) {
            why = "The file holds no catalogue: its root element \"" + qualified + "\" is" + in +
                  ", which no catalogue's is";
        }
        if (why.empty()) return;
        if (ending_) {
            rootRefused_ = std::move(why);
        } else {
            Refuse(std::move(why));
        }
    }

    void Refuse(std::string why) {
        if (refused_.empty()) refused_ = std::move(why);
        xmlStopParser(context_);
    }

    void ReadAlbum(const Element& element) {
        Pending<CAlbum>& album = albums_.emplace_back();
        try {
            album.value.SetArtist(element.GetText(kArtist));
            album.value.SetCDDBID(element.GetText(kCddbId));
            album.value.SetGenre(element.GetText(kGenre));
            album.value.SetSubGenre(element.GetText(kSubGenre));
            album.value.SetTitle(element.GetText(kTitle));
            album.value.SetID(static_cast<uint32_t>(element.GetInt(kId)));
        } catch (const XmlError& e) {
            album.failure = e.text;
        }
    }

    void ReadTrack(const Element& element) {
        std::string albumId;
        if (!element.GetRaw(kAlbumId, &albumId)) return;  // of no album
        Pending<CTrack>& track = tracks_[albumId].emplace_back();
        try {
            track.value.SetLength(element.GetInt(kLength));
            track.value.SetName(element.GetText(kName));
            track.value.SetType(element.GetInt(kType));
            std::string fileName;
            const bool hasMedia = element.GetRaw(kFileName, &fileName);
            track.value.SetHasMedia(hasMedia);
            if (hasMedia) track.value.SetMediaFileName(platform::Utf8ToCp1252(fileName));
        } catch (const XmlError& e) {
            track.failure = e.text;
        }
    }

    // The albums in document order, each with the tracks whose "AlbumID" is its "ID" in unsigned
    // decimal, in document order; they stop at the first album or track that did not read.
    std::unique_ptr<CBackupXML::Catalogue> Group(const std::function<void()>& step) {
        auto catalogue = std::make_unique<CBackupXML::Catalogue>();
        size_t counted = 0;
        auto count = [&] {
            if (step && ++counted % CBackupXML::kElementsPerAbortQuestion == 0) step();
        };
        std::map<std::string, size_t> takenBy;  // an "ID"'s tracks, moved into the first album of it
        for (Pending<CAlbum>& album : albums_) {
            count();
            if (!album.failure.empty()) {
                catalogue->failure = album.failure;
                break;
            }
            const std::string id = std::to_string(album.value.GetID());
            const auto tracks = tracks_.find(id);
            if (tracks != tracks_.end()) {
                const auto taken = takenBy.find(id);
                if (taken != takenBy.end()) {
                    album.value.GetTracks() = catalogue->albums[taken->second].GetTracks();
                    for (size_t i = 0; i < album.value.GetTracks().size(); ++i) count();
                } else {
                    for (Pending<CTrack>& track : tracks->second) {
                        count();
                        if (!track.failure.empty()) {
                            catalogue->failure = track.failure;
                            break;
                        }
                        album.value.GetTracks().push_back(std::move(track.value));
                    }
                    if (!catalogue->failure.empty()) break;
                    takenBy.emplace(id, catalogue->albums.size());
                }
            }
            catalogue->albums.push_back(std::move(album.value));
        }
        return catalogue;
    }

    // The parser's last error as the failure's text.
    std::string ErrorText() const {
        const xmlError* error = xmlCtxtGetLastError(context_);
        std::string text = error != nullptr && error->message != nullptr ? error->message : "";
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (!text.empty())
            text = " (line " + std::to_string(error->line) + ": " + platform::Utf8ToCp1252(text) + ")";
        return "The file is not well-formed XML" + text;
    }

    xmlParserCtxtPtr context_ = nullptr;
    int depth_ = 0;  // of the elements open
    Section section_ = Section::kNone;
    bool rootBegun_ = false;
    bool rootEnded_ = false;
    bool nonBlank_ = false;  // a byte other than a blank was fed
    bool failed_ = false;
    bool ending_ = false;      // the end of the bytes is being parsed
    std::string refused_;      // why the document is refused; empty: it is not
    std::string rootRefused_;  // why the root element begun at the end is refused
    std::vector<Pending<CAlbum>> albums_;
    std::map<std::string, std::vector<Pending<CTrack>>> tracks_;  // by their "AlbumID"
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
    loaded_ = std::make_unique<Catalogue>();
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
        CatalogueParser parser;
        std::vector<char> piece(static_cast<size_t>(std::min<uint64_t>(total, kParsePieceBytes)));
        for (uint64_t at = 0; at < total;) {
            if (at > 0) CheckAbort_();
            const size_t wanted = static_cast<size_t>(std::min<uint64_t>(total - at, kParsePieceBytes));
            size_t got = 0;
            const platform::Status s = file.Read(piece.data(), wanted, &got);
            if (!s) throw LoadFailed{s.text()};
            if (decryption) decryption->Next(piece.data(), got);
            at += got;
            if (!parser.Feed(piece.data(), got) || got < wanted) break;  // broken, or shorter now
        }
        ParseFailure failure;
        std::unique_ptr<Catalogue> catalogue = parser.Finish([this] { CheckAbort_(); }, &failure);
        // Decrypted bytes that are no XML at all are, as a rule, those of a wrong password.
        if (catalogue == nullptr) throw LoadFailed{decrypt != nullptr && !failure.xml ? notXml : failure.why};
        Release();
        loaded_ = std::move(catalogue);
    } catch (const XmlError& e) {
        throw CBackupXMLException(CBackupXMLCodes::kLoadXml, platform::PathText(path), e.text);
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

std::unique_ptr<CBackupXML::Catalogue> CBackupXML::ParseWritten_() const {
    CatalogueParser parser;
    for (std::string_view piece : written_->Pieces()) parser.Feed(piece.data(), piece.size());
    ParseFailure failure;
    std::unique_ptr<Catalogue> catalogue = parser.Finish(nullptr, &failure);
    if (catalogue == nullptr) throw XmlError{failure.why};
    return catalogue;
}

void CBackupXML::ReadAlbums(CAlbumList& albums) {
    if (loaded_ == nullptr && written_ == nullptr) throw CBackupXMLException(CBackupXMLCodes::kNoDocument);
    try {
        std::unique_ptr<Catalogue> parsed;
        const Catalogue* catalogue = loaded_.get();
        if (catalogue == nullptr) {
            parsed = ParseWritten_();
            catalogue = parsed.get();
        }
        CheckAbort_();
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
