#include "backupset/CBackupXML.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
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

namespace {

using namespace catalogue;

constexpr const char* kAlbumQuery = "Orvo_Sever_Backup/Albums/*";
constexpr const char* kTrackQuery = "Orvo_Sever_Backup/Tracks/Track";

// A failure reported with a text: the XML library's or the file system's.
struct XmlError {
    std::string text;
};

// A failed load (a file that cannot be opened or read, or is no catalogue), with its cause.
struct LoadFailed {
    std::string cause;
};

const xmlChar* X(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// The value of attribute name of node in UTF-8, or false when it has none.
bool GetRaw(xmlNodePtr node, const char* name, std::string* value) {
    xmlChar* raw = xmlGetNoNsProp(node, X(name));
    if (raw == nullptr) return false;
    *value = reinterpret_cast<const char*>(raw);
    xmlFree(raw);
    return true;
}

std::string ElementName(xmlNodePtr node) {
    return platform::Utf8ToCp1252(reinterpret_cast<const char*>(node->name)) + " on line " +
           std::to_string(xmlGetLineNo(node));
}

std::string GetText(xmlNodePtr node, const char* name) {
    std::string value;
    if (!GetRaw(node, name, &value)) {
        throw XmlError{"The element " + ElementName(node) + " has no attribute \"" + name + "\""};
    }
    return platform::Utf8ToCp1252(value);
}

// A 32-bit signed decimal integer, blanks around it allowed.
int32_t GetInt(xmlNodePtr node, const char* name) {
    std::string value = GetText(node, name);
    const char* begin = value.c_str();
    char* end = nullptr;
    errno = 0;
    long long number = std::strtoll(begin, &end, 10);
    while (end != nullptr && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')) ++end;
    if (end == begin || *end != '\0' || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) {
        throw XmlError{"The attribute \"" + std::string(name) + "\" of the element " + ElementName(node) +
                       " is not an integer: \"" + value + "\""};
    }
    return static_cast<int32_t>(number);
}

// The element nodes a query selects from the document, in document order.
std::vector<xmlNodePtr> Select(xmlDocPtr document, const char* query) {
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(document),
                                                                             xmlXPathFreeContext);
    if (context == nullptr) throw XmlError{""};
    context->node = reinterpret_cast<xmlNodePtr>(document);
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(X(query), context.get()), xmlXPathFreeObject);
    if (result == nullptr) throw XmlError{""};
    std::vector<xmlNodePtr> nodes;
    if (result->type == XPATH_NODESET && result->nodesetval != nullptr) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            if (node->type == XML_ELEMENT_NODE) nodes.push_back(node);
        }
    }
    return nodes;
}

// Reads the catalogue file at relative below folder (the current folder when empty), opened once
// and following no link from folder down: a regular file with one link, of at most the largest
// catalogue's size, read only as far as it was long when it was opened, in pieces of
// kParsePieceBytes with abort (when set) run between two. A file refused for what it is throws
// XmlError with the reason; one that cannot be opened or read, LoadFailed with the cause.
void ReadFile(const std::string& folder, const std::string& relative, const CBackupXML::AbortCheck& abort,
              std::string* data) {
    platform::File file;
    platform::Status s = file.OpenRegular(folder.empty() ? "." : folder, relative);
    if (s.error() == ELOOP || s.error() == EINVAL || s.error() == EMLINK) throw XmlError{s.text()};
    uint64_t size = 0;
    if (s) s = file.Size(&size);
    if (!s) throw LoadFailed{s.text()};
    if (size > CBackupXML::kMaxCatalogueBytes)
        throw XmlError{"The file is larger than any catalogue: more than " +
                       std::to_string(CBackupXML::kMaxCatalogueBytes) + " bytes"};
    const size_t total = static_cast<size_t>(size);
    data->clear();
    data->reserve(total);
    while (data->size() < total) {
        if (!data->empty() && abort) abort();
        const size_t at = data->size();
        const size_t piece = std::min(total - at, CBackupXML::kParsePieceBytes);
        data->resize(at + piece);
        size_t got = 0;
        s = file.Read(data->data() + at, piece, &got);
        if (!s) throw LoadFailed{s.text()};
        data->resize(at + got);
        if (got < piece) break;  // shorter now than when it was opened
    }
}

void WriteFile(const std::string& path, const std::vector<std::string_view>& pieces) {
    platform::File file;
    platform::Status s = file.Create(path);
    size_t put = 0;
    for (size_t i = 0; s && i < pieces.size(); ++i) s = file.Write(pieces[i].data(), pieces[i].size(), &put);
    if (s) s = file.Close();
    if (!s) throw XmlError{s.text()};
}

// Why a parse gave no document, and whether what it read was XML at all: a document whose root
// element was begun (cut short, or broken further on) or that declares a document type is, the
// bytes of a wrong password are not.
struct ParseFailure {
    std::string why;
    bool xml = false;
};

// The parser of one document in memory, its document freed with it unless taken.
struct PushParser {
    PushParser() : context(xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr)) {}
    ~PushParser() {
        if (context == nullptr) return;
        if (context->myDoc != nullptr) xmlFreeDoc(context->myDoc);
        xmlFreeParserCtxt(context);
    }
    PushParser(const PushParser&) = delete;
    PushParser& operator=(const PushParser&) = delete;

    xmlParserCtxtPtr context;
};

// The parser's last error as the failure's text.
std::string ParseErrorText(xmlParserCtxtPtr context) {
    const xmlError* error = xmlCtxtGetLastError(context);
    std::string text = error != nullptr && error->message != nullptr ? error->message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty())
        text = " (line " + std::to_string(error->line) + ": " + platform::Utf8ToCp1252(text) + ")";
    return "The file is not well-formed XML" + text;
}

// Reads a document from memory: no network, no entity substitution, no DTD loading, no printed
// errors. A document that declares a document type is refused. The bytes go to the parser in pieces
// of kParsePieceBytes, and abort, when set, is run before every piece after the first (it throws to
// stop). Returns null when it fails, with failure (when not null) saying why.
xmlDocPtr ParseMemory(const char* data, size_t size, const CBackupXML::AbortCheck& abort,
                      ParseFailure* failure = nullptr) {
    auto fail = [failure](std::string text, bool xml) {
        if (failure != nullptr) *failure = ParseFailure{std::move(text), xml};
        return nullptr;
    };
    PushParser parser;
    xmlParserCtxtPtr context = parser.context;
    if (context == nullptr) throw XmlError{""};
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    bool failed = false;
    for (size_t at = 0; at < size && !failed; at += CBackupXML::kParsePieceBytes) {
        if (at > 0 && abort) abort();
        const size_t piece = std::min(size - at, CBackupXML::kParsePieceBytes);
        failed = xmlParseChunk(context, data + at, static_cast<int>(piece), 0) != 0;
    }
    if (!failed) failed = xmlParseChunk(context, nullptr, 0, 1) != 0;
    if (failed || !context->wellFormed) {
        const bool begun = context->myDoc != nullptr && xmlDocGetRootElement(context->myDoc) != nullptr;
        return fail(ParseErrorText(context), begun);
    }
    xmlDocPtr loaded = context->myDoc;
    context->myDoc = nullptr;
    if (loaded == nullptr) return fail(ParseErrorText(context), false);
    if (loaded->intSubset != nullptr || loaded->extSubset != nullptr) {
        xmlFreeDoc(loaded);
        return fail("The file declares a document type, which no catalogue does", true);
    }
    return loaded;
}

}  // namespace

CBackupXML::~CBackupXML() {
    Release();
}

void CBackupXML::Initialise() {
    Release();
    document_ = xmlNewDoc(X("1.0"));
    if (document_ == nullptr) throw CBackupXMLException(CBackupXMLCodes::kInitialise);
}

void CBackupXML::Release() {
    if (document_ != nullptr) xmlFreeDoc(document_);
    document_ = nullptr;
    written_.reset();
}

std::string CBackupXML::GetXmlErrorText() {
    const xmlError* error = xmlGetLastError();
    std::string text = error != nullptr && error->message != nullptr ? error->message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text.empty() ? "Unknown error" : platform::Utf8ToCp1252(text);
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
    if (document_ != nullptr) xmlFreeDoc(document_);  // parsed for reading; parsed again when read
    document_ = nullptr;
    try {
        written_->AppendAlbum(album);
    } catch (const std::exception&) {
        throw CBackupXMLException(CBackupXMLCodes::kCreate);
    }
}

void CBackupXML::RemoveLastAlbum() {
    if (document_ != nullptr) xmlFreeDoc(document_);  // parsed for reading; parsed again when read
    document_ = nullptr;
    written_->RemoveLastAlbum();
}

std::string CBackupXML::SerialiseDocument() {
    xmlResetLastError();
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
    if (buffer == nullptr) throw XmlError{""};
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    if (save == nullptr) throw XmlError{""};
    long written = xmlSaveDoc(save, document_);
    int closed = xmlSaveClose(save);
    if (written < 0 || closed < 0) throw XmlError{""};
    const char* data = reinterpret_cast<const char*>(xmlBufferContent(buffer.get()));
    size_t size = static_cast<size_t>(xmlBufferLength(buffer.get()));
    while (size > 0 && (data[size - 1] == '\n' || data[size - 1] == '\r')) --size;  // no whitespace at all
    return std::string(data, size);
}

void CBackupXML::SaveDocument(const std::string& path) {
    if (document_ == nullptr && written_ == nullptr) throw CBackupXMLException(CBackupXMLCodes::kNoDocument);
    try {
        if (written_ != nullptr) {
            WriteFile(path, written_->Pieces());
        } else {
            const std::string text = SerialiseDocument();
            WriteFile(path, {text});
        }
    } catch (const XmlError& e) {
        throw CBackupXMLException(CBackupXMLCodes::kSaveXml, platform::PathText(path),
                                  e.text.empty() ? GetXmlErrorText() : e.text);
    } catch (const std::exception&) {
        throw CBackupXMLException(CBackupXMLCodes::kSave, platform::PathText(path));
    }
}

void CBackupXML::SaveEncrypted(const std::string& path, COrvoEncrypt& encrypt, const char* password) {
    if (document_ == nullptr && written_ == nullptr) throw CBackupXMLException(CBackupXMLCodes::kNoDocument);
    const std::string side = SideFile(path);
    // Only regular files are written and change places: a link, a pipe or a device is refused before
    // anything is written, and so is a folder at path (a folder at the side file fails its write).
    for (const std::string& file : {path, side}) {
        platform::Status kind = platform::RegularFileStatus(file);
        if (!kind && kind.error() != ENOENT && !(file == side && platform::IsFolder(side)))
            throw CBackupXMLException(CBackupXMLCodes::kSaveXml, platform::PathText(file), kind.text());
    }
    if (written_ != nullptr) {
        encrypt.EncryptMemory(written_->Pieces(), side.c_str(), password);
    } else {
        std::string text;
        try {
            text = SerialiseDocument();
        } catch (const XmlError& e) {
            throw CBackupXMLException(CBackupXMLCodes::kSaveXml, platform::PathText(path),
                                      e.text.empty() ? GetXmlErrorText() : e.text);
        } catch (const std::exception&) {
            throw CBackupXMLException(CBackupXMLCodes::kSave, platform::PathText(path));
        }
        encrypt.EncryptMemory({text}, side.c_str(), password);
    }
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

void CBackupXML::Load(const std::string& root, const std::string& relative, COrvoEncrypt* decrypt,
                      const char* password, const std::string& notXml) {
    if (document_ == nullptr && written_ == nullptr) throw CBackupXMLException(CBackupXMLCodes::kNoDocument);
    const std::string path = platform::PathAppend(root, relative);
    try {
        std::string data;
        ReadFile(root, relative, abort_, &data);
        if (decrypt != nullptr) decrypt->DecryptMemory(data, password);
        xmlResetLastError();
        ParseFailure failure;
        xmlDocPtr loaded = ParseMemory(data.data(), data.size(), abort_, &failure);
        // Decrypted bytes that are no XML at all are, as a rule, those of a wrong password.
        if (loaded == nullptr) throw LoadFailed{decrypt != nullptr && !failure.xml ? notXml : failure.why};
        Release();
        document_ = loaded;
    } catch (const XmlError& e) {
        throw CBackupXMLException(CBackupXMLCodes::kLoadXml, platform::PathText(path),
                                  e.text.empty() ? GetXmlErrorText() : e.text);
    } catch (const CPellaxException&) {
        throw;  // the decryption's failures and the abort
    } catch (const LoadFailed& e) {
        CBackupXMLException failure(CBackupXMLCodes::kLoad, platform::PathText(path));
        failure.AppendReason(e.cause);
        throw failure;
    } catch (...) {
        throw CBackupXMLException(CBackupXMLCodes::kLoad, platform::PathText(path));
    }
}

void CBackupXML::ParseWritten() {
    const std::string text = written_->Text();
    document_ = ParseMemory(text.data(), text.size(), nullptr);
    if (document_ == nullptr) throw XmlError{""};
}

void CBackupXML::ReadAlbums(CAlbumList& albums) {
    if (document_ == nullptr && written_ == nullptr) throw CBackupXMLException(CBackupXMLCodes::kNoDocument);
    try {
        xmlResetLastError();
        if (document_ == nullptr) ParseWritten();
        if (abort_) abort_();
        // Every so many elements read, the abort is asked again.
        size_t read = 0;
        auto step = [&] {
            if (abort_ && ++read % kElementsPerAbortQuestion == 0) abort_();
        };
        // The tracks of album n are those whose "AlbumID" is n in unsigned decimal, as the
        // selection Track[@AlbumID="n"] finds them: all tracks are grouped once, in document order.
        std::map<std::string, std::vector<xmlNodePtr>> tracksOf;
        for (xmlNodePtr node : Select(document_, kTrackQuery)) {
            step();
            std::string albumId;
            if (GetRaw(node, kAlbumId, &albumId)) tracksOf[albumId].push_back(node);
        }
        for (xmlNodePtr node : Select(document_, kAlbumQuery)) {
            step();
            CAlbum album;
            ReadAlbumAttributes(node, album);
            auto it = tracksOf.find(std::to_string(album.GetID()));
            if (it != tracksOf.end()) {
                for (xmlNodePtr trackNode : it->second) {
                    step();
                    CTrack track;
                    ReadTrackAttributes(trackNode, track);
                    album.GetTracks().push_back(std::move(track));
                }
            }
            albums.push_back(std::move(album));
        }
    } catch (const XmlError& e) {
        throw CBackupXMLException(CBackupXMLCodes::kReadXml, e.text.empty() ? GetXmlErrorText() : e.text);
    } catch (const std::exception&) {
        throw CBackupXMLException(CBackupXMLCodes::kRead);
    }
}

void CBackupXML::ReadAlbumAttributes(xmlNodePtr node, CAlbum& album) {
    album.SetArtist(GetText(node, kArtist));
    album.SetCDDBID(GetText(node, kCddbId));
    album.SetGenre(GetText(node, kGenre));
    album.SetSubGenre(GetText(node, kSubGenre));
    album.SetTitle(GetText(node, kTitle));
    album.SetID(static_cast<uint32_t>(GetInt(node, kId)));
}

void CBackupXML::ReadTrackAttributes(xmlNodePtr node, CTrack& track) {
    track.SetLength(GetInt(node, kLength));
    track.SetName(GetText(node, kName));
    track.SetType(GetInt(node, kType));
    std::string fileName;
    bool hasMedia = GetRaw(node, kFileName, &fileName);
    track.SetHasMedia(hasMedia);
    if (hasMedia) track.SetMediaFileName(platform::Utf8ToCp1252(fileName));
}
