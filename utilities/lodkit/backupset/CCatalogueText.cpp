#include "CCatalogueText.h"

#include <charconv>
#include <cstdint>

#include "CatalogueNames.h"
#include "Text.h"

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

// Whether text needs no conversion to UTF-8: plain ASCII.
bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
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

// Appends ` name="value"` for a program text (Windows-1252), converted to UTF-8.
void AppendText(std::string& out, const char* name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    if (IsAscii(value)) {
        AppendEscaped(out, value);
    } else {
        AppendEscaped(out, platform::Cp1252ToUtf8(value));
    }
    out += '"';
}

// Appends ` name="value"` for an integer, written as a 32-bit signed value.
void AppendInt(std::string& out, const char* name, long long value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int32_t>(value)).ptr;
    out += ' ';
    out += name;
    out += "=\"";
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

void CCatalogueText::AppendAlbum(const CAlbum& album) {
    const int id = count_;
    WriteAlbumAttributes(album, id);
    const CTrackList& tracks = album.GetTracks();
    for (size_t j = 0; j < tracks.size(); ++j) WriteTrackAttributes(tracks[j], id, static_cast<int>(j + 1));
    ++count_;
}

void CCatalogueText::WriteAlbumAttributes(const CAlbum& album, int id) {
    OpenElement(albums_, kAlbum);
    AppendText(albums_, kArtist, album.GetArtist());
    AppendText(albums_, kCddbId, album.GetCDDBID());
    AppendText(albums_, kGenre, album.GetGenre());
    AppendText(albums_, kSubGenre, album.GetSubGenre());
    AppendText(albums_, kTitle, album.GetTitle());
    AppendInt(albums_, kId, id);
    albums_ += "/>";
}

void CCatalogueText::WriteTrackAttributes(const CTrack& track, int albumId, int index) {
    OpenElement(tracks_, kTrack);
    AppendInt(tracks_, kAlbumId, albumId);
    AppendInt(tracks_, kTrackIndex, index);
    AppendInt(tracks_, kLength, track.GetLength());
    if (track.GetHasMedia()) AppendText(tracks_, kFileName, track.GetMedia().GetFileName());
    AppendText(tracks_, kName, track.GetName());
    AppendInt(tracks_, kType, track.GetType());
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
