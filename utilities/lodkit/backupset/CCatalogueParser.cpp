#include "backupset/CCatalogueParser.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Text.h"
#include "backupset/CatalogueNames.h"

namespace {

using namespace catalogue;

// An element or attribute that does not read, and why.
struct XmlError {
    std::string text;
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

// A track as its element gave it, or why it did not read.
struct PendingTrack {
    CTrack value;
    std::string failure;
};

}  // namespace

class CCatalogueParser::Impl {
  public:
    Impl() {
        xmlSAXHandler handler;
        std::memset(&handler, 0, sizeof handler);
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = &Impl::StartElement;
        handler.endElementNs = &Impl::EndElement;
        handler.internalSubset = &Impl::DocumentType;
        handler.serror = &Impl::Quiet;
        xmlSetGenericErrorFunc(nullptr, &Impl::QuietText);  // nor the library's own lines (encoding errors)
        context_ = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
        if (context_ == nullptr) throw std::runtime_error("The XML parser could not be made");
        xmlCtxtUseOptions(context_, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    }
    ~Impl() {
        if (context_->myDoc != nullptr) xmlFreeDoc(context_->myDoc);
        xmlFreeParserCtxt(context_);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Parses the next size bytes; false once the document is broken or refused: the rest need
    // not come.
    bool Feed(const char* data, size_t size) {
        if (failed_) return false;
        // An element too long for any catalogue's is refused before the parser sees more of it
        // (the parser checks each attribute against every one before it).
        const size_t over = OverlongAt(data, size);
        if (!Give(data, over)) return false;
        if (over == size) return true;
        Refuse("The file holds an element of more than " + std::to_string(kMaxElementBytes) +
               " bytes, which no catalogue does");
        failed_ = true;
        return false;
    }

    // Where in data an element passes kMaxElementBytes bytes but blanks from its "<"; size if nowhere.
    size_t OverlongAt(const char* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '<') {
                elementBytes_ = 0;
            } else if (!IsBlank(data[i]) && ++elementBytes_ > kMaxElementBytes) {
                return i;
            }
        }
        return size;
    }

    // Feed, once the bytes are seen to be of elements no longer than a catalogue's.
    bool Give(const char* data, size_t size) {
        for (size_t i = 0; !nonBlank_ && i < size; ++i) nonBlank_ = !IsBlank(data[i]);
        fed_ += size;
        // The parser tells a document's encoding from its first four bytes, and reads a four-byte
        // encoding right only in whole characters: it is given whole multiples of four bytes, the
        // rest held for the next piece.
        if (!carry_.empty()) {
            const size_t take = std::min(size, kUnitBytes - carry_.size());
            carry_.append(data, take);
            data += take;
            size -= take;
            if (carry_.size() < kUnitBytes) return true;
            if (!Parse(carry_.data(), carry_.size())) return false;
            carry_.clear();
        }
        const size_t whole = size - size % kUnitBytes;
        if (whole > 0 && !Parse(data, whole)) return false;
        carry_.assign(data + whole, size - whole);
        return true;
    }

    // Ends the document: what it holds, its albums' tracks grouped (step runs once per
    // kElementsPerStep albums and tracks), or null with failure saying why.
    std::unique_ptr<CCatalogueContents> Finish(const std::function<void()>& step,
                                               CCatalogueFailure* failure) {
        bool cutShort = false;
        if (!failed_ && !carry_.empty()) Parse(carry_.data(), carry_.size());
        if (!failed_) {
            failed_ = xmlParseChunk(context_, nullptr, 0, 1) != 0;
            // The end came inside the document, the parser having read up to it: a parser that waited
            // for more before it read on (a piece size's chance) may meet a fault further back.
            cutShort = failed_ && !rootEnded_ && xmlByteConsumed(context_) >= static_cast<long>(fed_);
            if (!failed_ && refused_.empty()) refused_ = rootRefused_;  // a root's tag that ends the file
        }
        if (!refused_.empty()) {
            *failure = CCatalogueFailure{refused_, true};
        } else if (!nonBlank_) {
            *failure = CCatalogueFailure{"The file is empty", true};
        } else if (cutShort) {
            const xmlError* error = xmlCtxtGetLastError(context_);
            *failure = CCatalogueFailure{"The file is cut short: it ends on line " +
                                             std::to_string(error != nullptr ? error->line : 0) +
                                             " before the end of its catalogue",
                                         rootBegun_};
        } else if (failed_ || !context_->wellFormed) {
            *failure = CCatalogueFailure{ErrorText(), rootBegun_};
        } else {
            return Group(step);
        }
        return nullptr;
    }

  private:
    enum class Section { kNone, kAlbums, kTracks };

    // The longest element a catalogue's could be, its blanks left out, with room to spare (a
    // track's longest names, each character escaped), and the most attributes one has (six).
    static constexpr size_t kMaxElementBytes = 16384;
    static constexpr int kMaxAttributes = 16;
    // The bytes the parser tells an encoding from, and the longest character of one.
    static constexpr size_t kUnitBytes = 4;

    // Parses size bytes; false once the document is broken or refused.
    bool Parse(const char* data, size_t size) {
        if (parsed_ == 0 && IsFourByteEncoding(data, size)) {
            Refuse("The file is in a four-byte encoding (UCS-4), which no catalogue is");
            failed_ = true;
            return false;
        }
        parsed_ += size;
        failed_ = xmlParseChunk(context_, data, static_cast<int>(size), 0) != 0;
        return !failed_;
    }

    // Whether the first bytes of a document, data, begin it in a four-byte encoding: as its byte
    // order mark or its first "<" in any of UCS-4's byte orders. (The XML library reads one right
    // only as its pieces fall.)
    static bool IsFourByteEncoding(const char* data, size_t size) {
        if (size < kUnitBytes) return false;
        const std::string_view head(data, kUnitBytes);
        using namespace std::string_view_literals;
        for (const std::string_view mark :
             {"\0\0\0<"sv, "<\0\0\0"sv, "\0\0<\0"sv, "\0<\0\0"sv, "\0\0\xFE\xFF"sv, "\xFF\xFE\0\0"sv,
              "\0\0\xFF\xFE"sv, "\xFE\xFF\0\0"sv}) {
            if (head == mark) return true;
        }
        return false;
    }

    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static Impl& Of(void* parser) { return *static_cast<Impl*>(parser); }

    static void Quiet(void*, xmlErrorPtr) {}
    static void QuietText(void*, const char*, ...) {}

    static void DocumentType(void* parser, const xmlChar*, const xmlChar*, const xmlChar*) {
        Of(parser).Refuse("The file declares a document type, which no catalogue does");
    }

    static void StartElement(void* parser, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri,
                             int, const xmlChar**, int count, int, const xmlChar** attributes) {
        Impl& self = Of(parser);
        if (!self.RefuseRoot()) return;
        if (count > kMaxAttributes)
            return self.Refuse("The file holds an element of more than " + std::to_string(kMaxAttributes) +
                               " attributes, which no catalogue does");
        const int depth = self.depth_++;
        if (depth == 0) {
            self.rootBegun_ = true;
            self.CheckRoot(name, prefix, uri);
        } else if (depth == 1) {
            if (Is(name, kAlbums)) self.section_ = Section::kAlbums;
            if (Is(name, kTracks)) self.section_ = Section::kTracks;
            // A section in a namespace is none of the catalogue's: refused, as such a root is.
            if (uri != nullptr && self.section_ != Section::kNone) {
                self.section_ = Section::kNone;
                self.Refuse(InNamespace("element", name, prefix, uri));
            }
        } else if (depth == 2) {
            const Element element(name, xmlSAX2GetLineNumber(self.context_), count, attributes);
            if (self.section_ == Section::kAlbums) {
                self.ReadAlbum(element);
            } else if (self.section_ == Section::kTracks && Is(name, kTrack)) {
                if (uri != nullptr) return self.Refuse(InNamespace("element", name, prefix, uri));
                self.ReadTrack(element);
            }
        }
    }

    static bool Is(const xmlChar* name, const char* catalogueName) {
        return std::strcmp(reinterpret_cast<const char*>(name), catalogueName) == 0;
    }

    // Why a document whose what (its "root element", an "element") name is in the namespace uri
    // holds no catalogue.
    static std::string InNamespace(const char* what, const xmlChar* name, const xmlChar* prefix,
                                   const xmlChar* uri) {
        return std::string("The file holds no catalogue: its ") + what + " \"" + Qualified(name, prefix) +
               "\" is in the namespace \"" + FromUtf8(uri) + "\", which no catalogue's is";
    }

    static std::string Qualified(const xmlChar* name, const xmlChar* prefix) {
        return prefix != nullptr ? FromUtf8(prefix) + ":" + FromUtf8(name) : FromUtf8(name);
    }

    static void EndElement(void* parser, const xmlChar*, const xmlChar*, const xmlChar*) {
        Impl& self = Of(parser);
        if (!self.RefuseRoot()) return;
        const int depth = --self.depth_;
        if (depth == 1) self.section_ = Section::kNone;
        if (depth == 0) self.rootEnded_ = true;
    }

    // Notes why a root element other than the catalogue's is refused, for RefuseRoot.
    void CheckRoot(const xmlChar* name, const xmlChar* prefix, const xmlChar* uri) {
        const std::string in = uri == nullptr ? "" : " in the namespace \"" + FromUtf8(uri) + "\"";
        if (!Is(name, kRoot)) {
            rootRefused_ = "The file holds no catalogue: its root element is \"" + Qualified(name, prefix) +
                           "\"" + in + ", not \"" + kRoot + "\"";
        } else if (uri != nullptr) {
            rootRefused_ = InNamespace("root element", name, prefix, uri);
        }
    }

    // Refuses the document for its root once the root's tag has proved whole (the parser reports
    // the root before it has seen the tag's end, and what it sees first depends on the pieces):
    // false when it does.
    bool RefuseRoot() {
        if (rootRefused_.empty()) return true;
        Refuse(rootRefused_);
        return false;
    }

    void Refuse(std::string why) {
        if (refused_.empty()) refused_ = std::move(why);
        xmlStopParser(context_);
    }

    // Each album is kept as it comes, and each track in the album of its "AlbumID" (the first of
    // that "ID" in unsigned decimal) as it comes: no album or track is held twice. An album or track
    // that does not read ends the albums kept at its album, unless an earlier album's did.
    void ReadAlbum(const Element& element) {
        if (albums_.size() >= end_) return;  // after the end: not kept
        CAlbum album;
        try {
            album.SetArtist(element.GetText(kArtist));
            album.SetCDDBID(element.GetText(kCddbId));
            album.SetGenre(element.GetText(kGenre));
            album.SetSubGenre(element.GetText(kSubGenre));
            album.SetTitle(element.GetText(kTitle));
            album.SetID(static_cast<uint32_t>(element.GetInt(kId)));
        } catch (const XmlError& e) {
            End(albums_.size(), e.text);
            return;
        }
        const size_t at = albums_.size();
        const std::string id = std::to_string(album.GetID());
        const auto first = firstOfId_.emplace(id, at);
        tracksOf_.push_back(first.first->second);
        albums_.push_back(std::move(album));
        const auto early = early_.find(id);  // tracks that came before their album
        if (!first.second || early == early_.end()) return;
        for (PendingTrack& track : early->second) Give(at, std::move(track));
        early_.erase(early);
    }

    void ReadTrack(const Element& element) {
        std::string albumId;
        if (!element.GetRaw(kAlbumId, &albumId)) return;  // of no album
        PendingTrack track;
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
        const auto album = firstOfId_.find(albumId);
        if (album != firstOfId_.end()) {
            Give(album->second, std::move(track));
        } else {
            early_[albumId].push_back(std::move(track));  // its album may come later
        }
    }

    // Gives album at its next track, or ends the albums kept at it when the track did not read.
    void Give(size_t at, PendingTrack&& track) {
        if (at >= end_) return;
        if (!track.failure.empty()) {
            End(at, std::move(track.failure));
        } else {
            albums_[at].GetTracks().push_back(std::move(track.value));
        }
    }

    // The albums kept end before album at, for why, unless they end before it already.
    void End(size_t at, std::string why) {
        if (at >= end_) return;
        end_ = at;
        failure_ = std::move(why);
        albums_.erase(albums_.begin() + static_cast<std::ptrdiff_t>(std::min(at, albums_.size())),
                      albums_.end());
    }

    // The albums in document order, each with the tracks whose "AlbumID" is its "ID" in unsigned
    // decimal, in document order (an album of an "ID" an album before it has gets that one's); they
    // stop at the first album, or album of a track, that did not read.
    std::unique_ptr<CCatalogueContents> Group(const std::function<void()>& step) {
        auto catalogue = std::make_unique<CCatalogueContents>();
        size_t counted = 0;
        for (size_t at = 0; at < albums_.size(); ++at) {
            CTrackList& tracks = albums_[at].GetTracks();
            if (tracksOf_[at] != at) tracks = albums_[tracksOf_[at]].GetTracks();
            for (size_t i = 0; i <= tracks.size(); ++i) {
                if (step && ++counted % kElementsPerStep == 0) step();
            }
        }
        catalogue->albums = std::move(albums_);
        catalogue->failure = std::move(failure_);
        return catalogue;
    }

    // The parser's last error as the failure's text.
    std::string ErrorText() const {
        const xmlError* error = xmlCtxtGetLastError(context_);
        // Text that begins with no element at all (the parser: "Document is empty").
        if (error != nullptr && error->code == XML_ERR_DOCUMENT_EMPTY) return "The file holds no XML";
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
    bool nonBlank_ = false;    // a byte other than a blank was fed
    uint64_t fed_ = 0;         // the bytes fed
    size_t elementBytes_ = 0;  // but blanks, since the last "<"
    uint64_t parsed_ = 0;      // the bytes given to the parser
    std::string carry_;        // bytes fed after the last whole kUnitBytes, not parsed yet
    bool failed_ = false;
    std::string refused_;           // why the document is refused; empty: it is not
    std::string rootRefused_;       // why the root element is refused, once its tag proves whole
    CAlbumList albums_;             // those kept, in document order
    std::vector<size_t> tracksOf_;  // for each, the album whose tracks are its
    std::unordered_map<std::string, size_t> firstOfId_;       // the first album of each "ID"
    std::map<std::string, std::vector<PendingTrack>> early_;  // tracks before their album, by "AlbumID"
    size_t end_ = SIZE_MAX;                                   // no album from here on is kept
    std::string failure_;                                     // why they end there
};

CCatalogueParser::CCatalogueParser() : impl_(std::make_unique<Impl>()) {}

CCatalogueParser::~CCatalogueParser() = default;

bool CCatalogueParser::Feed(const char* data, size_t size) {
    return impl_->Feed(data, size);
}

std::unique_ptr<CCatalogueContents> CCatalogueParser::Finish(const std::function<void()>& step,
                                                             CCatalogueFailure* failure) {
    return impl_->Finish(step, failure);
}
