/*
 * Encodes and decodes the player-message wire format. A message starts with a 4-byte header (seq,
 * rev, a zero byte, type), numbers are 32-bit big-endian, and strings are a u32 byte count
 * followed by the bytes. PmWriter builds a message by appending fields in call order. PmReader
 * pulls the same fields from a source's readExact and keeps the first failure reason. The genre
 * table turns a wire index into a short and a long name for rev-1 album requests.
 */
#include "PmWire.h"

#include <cstring>

namespace orvosim {
namespace {

struct GenreRow {
    const char* name;
    const char* longName;
};

// Rows are indexed by the wire genre index. Two rows share a name, so pmGenreIndex maps
// "Unclassifiable" to 0 and never to 7.
constexpr GenreRow kGenres[pm::kGenreRows] = {
    {"Unclassifiable", "General Unclassifiable"},
    {"Blues", "General Blues"},
    {"Classical", "General Classical"},
    {"Country", "General Country"},
    {"Data", "General Data"},
    {"Folk", "General Folk"},
    {"Jazz", "General Jazz"},
    {"Unclassifiable", "General Unclassifiable"},
    {"New Age", "General New Age"},
    {"World", "General Reggae"},
    {"Rock", "General Rock"},
    {"Soundtrack", "General Soundtrack"},
};

}  // namespace

// A type not listed here is named by its decimal value, e.g. 238 gives "Type238".
std::string pmTypeName(uint8_t type) {
    switch (type) {
        case pm::kFileMessage:
            return "FileMessage";
        case pm::kFileRequest:
            return "FileRequest";
        case pm::kAck:
            return "AckMessage";
        case pm::kBye:
            return "ByeMessage";
        case pm::kAbort:
            return "AbortMessage";
        case pm::kFileData:
            return "FileData";
        case pm::kFreeSpaceReply:
            return "FreeSpaceReply";
        case pm::kEndChanges:
            return "EndChangesMessage";
        case pm::kStatusReply:
            return "StatusReply";
        case pm::kErrorReply:
            return "ErrorReply";
        case pm::kCreateAlbum:
            return "CreateAlbumRequest";
        case pm::kCreateArtist:
            return "CreateArtistRequest";
        case pm::kAddTrack:
            return "AddTrackRequest";
        case pm::kIdReply:
            return "IdReply";
        case pm::kFreeSpaceRequest:
            return "FreeSpaceRequest";
        case pm::kCheckCddb:
            return "CheckCddbRequest";
        case pm::kTrackFileRequest:
            return "TrackFileRequest";
        case pm::kTrackFileReply:
            return "TrackFileReply";
        case pm::kLookupInfo:
            return "LookupInfoRequest";
        case pm::kCddbIdRequest:
            return "CddbIdRequest";
        case pm::kCddbIdReply:
            return "CddbIdReply";
        default:
            return "Type" + std::to_string(type);
    }
}

// Any out-of-range index falls back to row 0 instead of reading past the table.
const char* pmGenreName(uint32_t index) {
    return kGenres[index < pm::kGenreRows ? index : 0].name;
}

const char* pmGenreLongName(uint32_t index) {
    return kGenres[index < pm::kGenreRows ? index : 0].longName;
}

// An unknown genre name gives 0, the same as the first row, so the two cases cannot be told apart.
uint32_t pmGenreIndex(const std::string& genre) {
    for (uint32_t i = 0; i < pm::kGenreRows; ++i) {
        if (genre == kGenres[i].name) return i;
    }
    return 0;
}

// The third header byte is always written as zero.
PmWriter::PmWriter(uint8_t seq, uint8_t rev, uint8_t type) {
    bytes_.push_back(static_cast<char>(seq));
    bytes_.push_back(static_cast<char>(rev));
    bytes_.push_back(0);
    bytes_.push_back(static_cast<char>(type));
}

// The most significant byte goes first: 0x01020304 becomes the bytes 01 02 03 04.
PmWriter& PmWriter::u32(uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    bytes_.append(b, 4);
    return *this;
}

// The prefix counts bytes, and no terminator is appended.
PmWriter& PmWriter::str(const std::string& text) {
    u32(static_cast<uint32_t>(text.size()));
    bytes_ += text;
    return *this;
}

PmWriter& PmWriter::raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
}

// Only the first reason is kept, so why() reports the failure that started the trouble rather than
// a later one.
bool PmReader::fail(const char* why) {
    if (why_.empty()) why_ = why;
    return false;
}

bool PmReader::header(PmHeader* out) {
    unsigned char b[4];
    if (!source_.readExact(b, 4)) return fail("connection ended");
    *out = PmHeader{b[0], b[1], b[2], b[3]};
    return true;
}

bool PmReader::u32(uint32_t* out) {
    unsigned char b[4];
    if (!source_.readExact(b, 4)) return fail("connection ended");
    *out = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    return true;
}

bool PmReader::str(std::string* out) {
    uint32_t n;
    if (!u32(&n)) return false;
    // The limit is checked before raw allocates the string.
    if (n > pm::kStringLimit) return fail("string too big");
    if (!raw(n, out)) return false;
    // The string is cut at its first NUL so that padded text compares equal to its content; the
    // padding has already been consumed from the stream.
    size_t zero = out->find('\0');
    if (zero != std::string::npos) out->resize(zero);
    return true;
}

bool PmReader::raw(size_t n, std::string* out) {
    out->assign(n, '\0');
    return raw(n, &(*out)[0]);
}

bool PmReader::raw(size_t n, char* out) {
    // A zero length reads nothing, so an empty field succeeds even on an exhausted source.
    if (n > 0 && !source_.readExact(out, n)) return fail("connection ended");
    return true;
}

// Rev 1 sends a u32 table index; any other rev sends the sub-genre string and then the genre
// string.
bool PmReader::genre(uint8_t rev, std::string* genre, std::string* subGenre) {
    if (rev != 1) return str(subGenre) && str(genre);
    uint32_t index;
    if (!u32(&index)) return false;
    *genre = pmGenreName(index);
    *subGenre = pmGenreLongName(index);
    return true;
}

bool StringSource::readExact(void* buffer, size_t n) {
    // A short read consumes nothing and leaves pos_ where it was.
    if (n > remaining()) return false;
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return true;
}

}  // namespace orvosim
