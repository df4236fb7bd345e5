// The client's requests that carry fields. Each has a send constructor taking the field values and a
// receive constructor (after an already read header) that reads them in wire order; the genre field
// is read and written in the form of the message's own revision.
// Value types; one thread.
#pragma once

#include <cstdint>
#include <string>

#include "PlayerMessage.h"

namespace orvo {

// Type 19: free space of a path; answered by FreeSpaceReply.
class PathFreeSpaceRequest : public PlayerMessage {
  public:
    explicit PathFreeSpaceRequest(const std::string& path);
    uint32_t serialise(MessageWriter& out) override;
    std::string path;
};

// Type 30: creates an album; answered by IdReply.
class CreateAlbumRequest : public PlayerMessage {
  public:
    CreateAlbumRequest(const char* title, const char* title2, const char* cddbId, uint32_t artistId,
                       const char* genre, const char* subGenre);
    CreateAlbumRequest(const MessageHeader& received, Socket& socket);
    uint32_t serialise(MessageWriter& out) override;
    std::string title, title2, cddbId, genre, subGenre;
    uint32_t artistId;
};

// Type 31: creates an artist; answered by IdReply.
class CreateArtistRequest : public PlayerMessage {
  public:
    CreateArtistRequest(const char* name, const char* name2);
    CreateArtistRequest(const MessageHeader& received, Socket& socket);
    uint32_t serialise(MessageWriter& out) override;
    std::string name, name2;
};

// Type 32: creates a track; answered by IdReply, then the track file's chunks follow.
class AddTrackRequest : public PlayerMessage {
  public:
    AddTrackRequest(uint32_t albumId, const char* name, const char* name2, uint32_t artistId, uint32_t format,
                    uint32_t size, uint32_t lengthSeconds, bool flag);
    AddTrackRequest(const MessageHeader& received, Socket& socket);
    uint32_t serialise(MessageWriter& out) override;
    uint32_t flag;  // 0 or 1 on the wire
    std::string name, name2;
    uint32_t size, albumId, format, lengthSeconds, artistId;
};

// Type 35: does an album with this CDDB identifier exist; answered by StatusReply.
class CheckCddbRequest : public PlayerMessage {
  public:
    explicit CheckCddbRequest(const char* cddbId);
    uint32_t serialise(MessageWriter& out) override;
    std::string cddbId;
};

// Type 36: answered by StatusReply.
class CheckCddbValueRequest : public PlayerMessage {
  public:
    CheckCddbValueRequest(const char* cddbId, uint32_t value);
    CheckCddbValueRequest(const MessageHeader& received, Socket& socket);
    uint32_t serialise(MessageWriter& out) override;
    std::string cddbId;
    uint32_t value;
};

// Type 37: sets the genre of an object; answered by StatusReply.
class UpdateGenreRequest : public PlayerMessage {
  public:
    UpdateGenreRequest(uint32_t id, const char* genre, const char* subGenre);
    UpdateGenreRequest(const MessageHeader& received, Socket& socket);
    uint32_t serialise(MessageWriter& out) override;
    std::string genre, subGenre;
    uint32_t id;
};

// Type 38: asks for a track's file; answered by TrackFileReply and the file's chunks.
class TrackFileRequest : public PlayerMessage {
  public:
    explicit TrackFileRequest(uint32_t trackId);
    uint32_t serialise(MessageWriter& out) override;
    uint32_t trackId;
};

// Type 40: sets an album's lookup information; answered by StatusReply.
class LookupInfoRequest : public PlayerMessage {
  public:
    LookupInfoRequest(uint32_t albumId, const char* cddbId, uint32_t flags);
    LookupInfoRequest(const MessageHeader& received, Socket& socket);
    uint32_t serialise(MessageWriter& out) override;
    uint32_t albumId;
    std::string cddbId;
    uint32_t flags;
};

// Type 41: answered by StatusReply.
class StatusRequest : public PlayerMessage {
  public:
    explicit StatusRequest(uint32_t value);
    StatusRequest(const MessageHeader& received, Socket& socket);
    uint32_t serialise(MessageWriter& out) override;
    uint32_t value;
};

// Type 42: asks for an album's CDDB identifier; answered by CddbIdReply.
class CddbIdRequest : public PlayerMessage {
  public:
    explicit CddbIdRequest(uint32_t albumId);
    CddbIdRequest(const MessageHeader& received, Socket& socket);
    uint32_t serialise(MessageWriter& out) override;
    uint32_t albumId;
};

}  // namespace orvo
