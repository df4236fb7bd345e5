#include "backupset/CCatalogueText.h"

#include <charconv>
#include <cstdint>

#include "Text.h"
#include "backupset/CatalogueNames.h"

namespace {

using namespace catalogue;

// The tags of an element that holds others: opening, closing and, with nothing inside, empty.
struct Tags {
    explicit Tags(const char* name)
        : open(std::string("<") + name + ">"),
          close(std::string("</") + name + ">"),
          empty(std::string("<") + name + "/>") {}
    std::string open, close, empty;
};

const Tags& RootTags() {
    static const Tags tags(kRoot);
    return tags;
}
const Tags& AlbumsTags() {
    static const Tags tags(kAlbums);
    return tags;
}
const Tags& TracksTags() {
    static const Tags tags(kTracks);
    return tags;
}

// What a byte of a program text asks of the writer: nothing, an escape, a conversion to UTF-8.
enum ByteKind : uint8_t { kPlain = 0, kEscaped = 1, kWide = 2 };

constexpr ByteKind KindOf(unsigned char c) {
    if (c >= 0x80) return kWide;
    if (c < 0x20 || c == '"' || c == '<' || c == '>' || c == '&') return kEscaped;
    return kPlain;
}

struct ByteKinds {
    constexpr ByteKinds() : kinds() {
        for (int c = 0; c < 256; ++c) kinds[c] = KindOf(static_cast<unsigned char>(c));
    }
    ByteKind kinds[256];
};

constexpr ByteKinds kByteKinds;

// The kinds of the bytes of text, together.
unsigned KindsIn(std::string_view text) {
    unsigned kinds = kPlain;
    for (char c : text) kinds |= kByteKinds.kinds[static_cast<unsigned char>(c)];
    return kinds;
}

// The escape of a byte of an attribute value as the XML library writes it, or null for a byte
// written as it is. XML 1.0 cannot hold the C0 control characters other than tab, line feed and
// carriage return: they become '?', as other unrepresentable characters do, so that every
// catalogue written can be read back.
const char* EscapeOf(char c) {
    switch (c) {
        case '\t':
            return "&#9;";
        case '\n':
            return "&#10;";
        case '\r':
            return "&#13;";
        case '"':
            return "&quot;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '&':
            return "&amp;";
        default:
            return static_cast<unsigned char>(c) < 0x20 ? "?" : nullptr;
    }
}

// Appends UTF-8 text as an attribute value, the runs between escapes in one piece each.
void AppendEscaped(std::string& out, std::string_view utf8) {
    size_t run = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char* escape = EscapeOf(utf8[i]);
        if (escape == nullptr) continue;
        out.append(utf8.data() + run, i - run);
        out += escape;
        run = i + 1;
    }
    out.append(utf8.data() + run, utf8.size() - run);
}

// ` name="`, the opening of an attribute.
std::string Opening(const char* name) {
    return std::string(" ") + name + "=\"";
}

// The openings of every attribute, made once.
struct Openings {
    std::string artist = Opening(kArtist), cddbId = Opening(kCddbId), genre = Opening(kGenre),
                subGenre = Opening(kSubGenre), title = Opening(kTitle), id = Opening(kId),
                albumId = Opening(kAlbumId), trackIndex = Opening(kTrackIndex), length = Opening(kLength),
                fileName = Opening(kFileName), name = Opening(kName), type = Opening(kType);
};

const Openings& Attribute() {
    static const Openings openings;
    return openings;
}

// Appends an attribute of a program text (Windows-1252), converted to UTF-8.
void AppendText(std::string& out, const std::string& opening, std::string_view value) {
    out += opening;
    const unsigned kinds = KindsIn(value);
    if (kinds == kPlain) {
        out += value;
    } else if ((kinds & kWide) == 0) {
        AppendEscaped(out, value);
    } else {
        AppendEscaped(out, platform::Cp1252ToUtf8(value));
    }
    out += '"';
}

// Appends an attribute of an integer, written as a 32-bit signed value.
void AppendInt(std::string& out, const std::string& opening, long long value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int32_t>(value)).ptr;
    out += opening;
    out.append(digits, end);
    out += '"';
}

void OpenElement(std::string& out, const char* name) {
    out += '<';
    out += name;
}

// The element with its children, or in its empty form when it has none.
void AppendParent(std::vector<std::string_view>& pieces, const Tags& tags, const std::string& children) {
    if (children.empty()) {
        pieces.push_back(tags.empty);
        return;
    }
    pieces.push_back(tags.open);
    pieces.push_back(children);
    pieces.push_back(tags.close);
}

}  // namespace

void CCatalogueText::AppendAlbums(const CAlbumList& albums) {
    // Room for the elements with their texts as they are; escapes and conversions add little.
    size_t albumBytes = albums_.size();
    size_t trackBytes = tracks_.size();
    for (const CAlbum& album : albums) {
        albumBytes += 100 + album.GetArtist().size() + album.GetCDDBID().size() + album.GetGenre().size() +
                      album.GetSubGenre().size() + album.GetTitle().size();
        for (const CTrack& track : album.GetTracks())
            trackBytes += 90 + track.GetName().size() + track.GetMedia().GetFileName().size();
    }
    albums_.reserve(albumBytes);
    tracks_.reserve(trackBytes);
    for (const CAlbum& album : albums) AppendAlbum(album);
}

void CCatalogueText::AppendAlbum(const CAlbum& album) {
    const int id = count_;
    const size_t albumsBefore = albums_.size();
    const size_t tracksBefore = tracks_.size();
    try {
        WriteAlbumAttributes(album, id);
        const CTrackList& tracks = album.GetTracks();
        for (size_t j = 0; j < tracks.size(); ++j)
            WriteTrackAttributes(tracks[j], id, static_cast<int>(j + 1));
    } catch (...) {
        albums_.resize(albumsBefore);
        tracks_.resize(tracksBefore);
        throw;
    }
    albumsBefore_ = albumsBefore;
    tracksBefore_ = tracksBefore;
    ++count_;
}

void CCatalogueText::RemoveLastAlbum() {
    albums_.resize(albumsBefore_);
    tracks_.resize(tracksBefore_);
    --count_;
}

void CCatalogueText::WriteAlbumAttributes(const CAlbum& album, int id) {
    const Openings& attribute = Attribute();
    OpenElement(albums_, kAlbum);
    AppendText(albums_, attribute.artist, album.GetArtist());
    AppendText(albums_, attribute.cddbId, album.GetCDDBID());
    AppendText(albums_, attribute.genre, album.GetGenre());
    AppendText(albums_, attribute.subGenre, album.GetSubGenre());
    AppendText(albums_, attribute.title, album.GetTitle());
    AppendInt(albums_, attribute.id, id);
    albums_ += "/>";
}

void CCatalogueText::WriteTrackAttributes(const CTrack& track, int albumId, int index) {
    const Openings& attribute = Attribute();
    OpenElement(tracks_, kTrack);
    AppendInt(tracks_, attribute.albumId, albumId);
    AppendInt(tracks_, attribute.trackIndex, index);
    AppendInt(tracks_, attribute.length, track.GetLength());
    if (track.GetHasMedia()) AppendText(tracks_, attribute.fileName, track.GetMedia().GetFileName());
    AppendText(tracks_, attribute.name, track.GetName());
    AppendInt(tracks_, attribute.type, track.GetType());
    tracks_ += "/>";
}

std::vector<std::string_view> CCatalogueText::Pieces() const {
    std::vector<std::string_view> pieces{RootTags().open};
    AppendParent(pieces, AlbumsTags(), albums_);
    AppendParent(pieces, TracksTags(), tracks_);
    pieces.push_back(RootTags().close);
    return pieces;
}

std::string CCatalogueText::Text() const {
    std::string text;
    for (std::string_view piece : Pieces()) text += piece;
    return text;
}
