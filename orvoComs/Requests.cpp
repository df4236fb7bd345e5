/*
 * Builds and parses the client's requests that carry fields. Every C-string argument goes through
 * text, so a null pointer is stored as an empty string. Each receive constructor runs after the
 * header has been read and reads its fields in the same order that serialise writes them.
 * serialise writes the base header through PlayerMessage::serialise, then the fields, and returns
 * the count from writtenSince. The genre field is read and written in the form given by
 * header.rev, so the message's revision decides its layout. A field moved in one of a class's two
 * paths and not the other shifts every later field on the wire.
 */
#include "Requests.h"

#include "GenreTable.h"
#include "MessageWriter.h"
#include "String.h"

namespace orvo {

namespace {

// Maps a null pointer to the empty string, so std::string is never built from null.
std::string text(const char* value) {
    return value ? value : "";
}
// Reads one wire String from the socket and keeps only its text.
std::string readText(Socket& socket) {
    return String(socket).str();
}
// Writes the text in String's wire form, the same form that readText reads back.
void putText(MessageWriter& out, const std::string& value) {
    String(value).serialise(out);
}

}  // namespace

PathFreeSpaceRequest::PathFreeSpaceRequest(const std::string& path_)
    : PlayerMessage(kPathFreeSpaceRequestType), path(path_) {}

// start is taken before the header is written, so the returned count covers the header as well as
// the path.
uint32_t PathFreeSpaceRequest::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    putText(out, path);
    return out.writtenSince(start);
}

CreateAlbumRequest::CreateAlbumRequest(const char* title_, const char* title2_, const char* cddbId_,
                                       uint32_t artistId_, const char* genre_, const char* subGenre_)
    : PlayerMessage(kCreateAlbumRequestType),
      title(text(title_)),
      title2(text(title2_)),
      cddbId(text(cddbId_)),
      genre(text(genre_)),
      subGenre(text(subGenre_)),
      artistId(artistId_) {}

// The header is already read; only the fields are read here, in the order serialise writes them.
CreateAlbumRequest::CreateAlbumRequest(const MessageHeader& received, Socket& socket)
    : PlayerMessage(received) {
    title = readText(socket);
    title2 = readText(socket);
    cddbId = readText(socket);
    // The received header's revision decides which genre form is read, so peers of different
    // revisions are each parsed in their own form.
    readGenreField(socket, header.rev, genre, subGenre);
    artistId = readU32(socket);
}

uint32_t CreateAlbumRequest::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    putText(out, title);
    putText(out, title2);
    putText(out, cddbId);
    // The genre form follows this message's revision and sits between cddbId and artistId, as in
    // the receive constructor.
    writeGenreField(out, header.rev, genre, subGenre);
    out.putU32(artistId);
    return out.writtenSince(start);
}

CreateArtistRequest::CreateArtistRequest(const char* name_, const char* name2_)
    : PlayerMessage(kCreateArtistRequestType), name(text(name_)), name2(text(name2_)) {}

CreateArtistRequest::CreateArtistRequest(const MessageHeader& received, Socket& socket)
    : PlayerMessage(received) {
    name = readText(socket);
    name2 = readText(socket);
}

uint32_t CreateArtistRequest::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    putText(out, name);
    putText(out, name2);
    return out.writtenSince(start);
}

// The bool is stored as the u32 1 or 0. The parameter order differs from the wire order, which is
// fixed by serialise and the receive constructor.
AddTrackRequest::AddTrackRequest(uint32_t albumId_, const char* name_, const char* name2_, uint32_t artistId_,
                                 uint32_t format_, uint32_t size_, uint32_t lengthSeconds_, bool flag_)
    : PlayerMessage(kAddTrackRequestType),
      flag(flag_ ? 1 : 0),
      name(text(name_)),
      name2(text(name2_)),
      size(size_),
      albumId(albumId_),
      format(format_),
      lengthSeconds(lengthSeconds_),
      artistId(artistId_) {}

AddTrackRequest::AddTrackRequest(const MessageHeader& received, Socket& socket) : PlayerMessage(received) {
    // Read as a raw u32, so a peer's value other than 0 or 1 is kept as it is.
    flag = readU32(socket);
    name = readText(socket);
    name2 = readText(socket);
    size = readU32(socket);
    albumId = readU32(socket);
    format = readU32(socket);
    lengthSeconds = readU32(socket);
    artistId = readU32(socket);
}

// Wire order: flag, name, name2, size, albumId, format, lengthSeconds, artistId.
uint32_t AddTrackRequest::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    out.putU32(flag);
    putText(out, name);
    putText(out, name2);
    out.putU32(size);
    out.putU32(albumId);
    out.putU32(format);
    out.putU32(lengthSeconds);
    out.putU32(artistId);
    return out.writtenSince(start);
}

CheckCddbRequest::CheckCddbRequest(const char* cddbId_)
    : PlayerMessage(kCheckCddbRequestType), cddbId(text(cddbId_)) {}

uint32_t CheckCddbRequest::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    putText(out, cddbId);
    return out.writtenSince(start);
}

CheckCddbValueRequest::CheckCddbValueRequest(const char* cddbId_, uint32_t value_)
    : PlayerMessage(kCheckCddbValueRequestType), cddbId(text(cddbId_)), value(value_) {}

CheckCddbValueRequest::CheckCddbValueRequest(const MessageHeader& received, Socket& socket)
    : PlayerMessage(received) {
    cddbId = readText(socket);
    value = readU32(socket);
}

uint32_t CheckCddbValueRequest::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    putText(out, cddbId);
    out.putU32(value);
    return out.writtenSince(start);
}

UpdateGenreRequest::UpdateGenreRequest(uint32_t id_, const char* genre_, const char* subGenre_)
    : PlayerMessage(kUpdateGenreRequestType), genre(text(genre_)), subGenre(text(subGenre_)), id(id_) {}

UpdateGenreRequest::UpdateGenreRequest(const MessageHeader& received, Socket& socket)
    : PlayerMessage(received) {
    // The genre field comes before id, so the revision must be known before any of the fields are
    // read.
    readGenreField(socket, header.rev, genre, subGenre);
    id = readU32(socket);
}

uint32_t UpdateGenreRequest::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    writeGenreField(out, header.rev, genre, subGenre);
    out.putU32(id);
    return out.writtenSince(start);
}

TrackFileRequest::TrackFileRequest(uint32_t trackId_)
    : PlayerMessage(kTrackFileRequestType), trackId(trackId_) {}

uint32_t TrackFileRequest::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    out.putU32(trackId);
    return out.writtenSince(start);
}

LookupInfoRequest::LookupInfoRequest(uint32_t albumId_, const char* cddbId_, uint32_t flags_)
    : PlayerMessage(kLookupInfoRequestType), albumId(albumId_), cddbId(text(cddbId_)), flags(flags_) {}

LookupInfoRequest::LookupInfoRequest(const MessageHeader& received, Socket& socket)
    : PlayerMessage(received) {
    // The string sits between the two u32 values, so reading a field out of order misreads all the
    // rest.
    albumId = readU32(socket);
    cddbId = readText(socket);
    flags = readU32(socket);
}

uint32_t LookupInfoRequest::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    out.putU32(albumId);
    putText(out, cddbId);
    out.putU32(flags);
    return out.writtenSince(start);
}

StatusRequest::StatusRequest(uint32_t value_) : PlayerMessage(kStatusRequestType), value(value_) {}

// readU32 runs in the member initialiser, after the base has been built from the received header.
StatusRequest::StatusRequest(const MessageHeader& received, Socket& socket)
    : PlayerMessage(received), value(readU32(socket)) {}

uint32_t StatusRequest::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    out.putU32(value);
    return out.writtenSince(start);
}

CddbIdRequest::CddbIdRequest(uint32_t albumId_) : PlayerMessage(kCddbIdRequestType), albumId(albumId_) {}

// As in StatusRequest, the single field is read in the initialiser, after the base has been built
// from the header.
CddbIdRequest::CddbIdRequest(const MessageHeader& received, Socket& socket)
    : PlayerMessage(received), albumId(readU32(socket)) {}

uint32_t CddbIdRequest::serialise(MessageWriter& out) {
    const size_t start = out.size();
    PlayerMessage::serialise(out);
    out.putU32(albumId);
    return out.writtenSince(start);
}

}  // namespace orvo
