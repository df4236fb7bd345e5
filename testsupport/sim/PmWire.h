// The simulated server's own player-message codec: the 4-byte header, big-endian u32 fields, counted
// strings and the revision-dependent genre field. PmWriter builds a message in memory; PmReader reads
// fields from a ByteSource. No sockets here. Not synchronised: one thread per writer or reader.
#pragma once

#include <cstdint>
#include <string>

namespace orvosim {

// Message types.
namespace pm {
constexpr uint8_t kFileMessage = 1;
constexpr uint8_t kFileRequest = 2;
constexpr uint8_t kAck = 11;
constexpr uint8_t kBye = 12;
constexpr uint8_t kAbort = 13;
constexpr uint8_t kFileData = 14;
constexpr uint8_t kFreeSpaceReply = 20;
constexpr uint8_t kEndChanges = 21;
constexpr uint8_t kStatusReply = 26;
constexpr uint8_t kErrorReply = 27;
constexpr uint8_t kCreateAlbum = 30;
constexpr uint8_t kCreateArtist = 31;
constexpr uint8_t kAddTrack = 32;
constexpr uint8_t kIdReply = 33;
constexpr uint8_t kFreeSpaceRequest = 34;
constexpr uint8_t kCheckCddb = 35;
constexpr uint8_t kTrackFileRequest = 38;
constexpr uint8_t kTrackFileReply = 39;
constexpr uint8_t kLookupInfo = 40;
constexpr uint8_t kCddbIdRequest = 42;
constexpr uint8_t kCddbIdReply = 43;

constexpr uint32_t kStringLimit = 1024;       // longest String a reader takes
constexpr uint32_t kMaxChunk = 0x100000 + 1;  // longest FileData chunk
constexpr uint32_t kNoMedia = 0xFFFFFFFF;     // TrackFileReply size of a track without media
constexpr size_t kGenreRows = 12;
}  // namespace pm

// Name of a message type for transcripts ("CreateAlbumRequest"); "Type<n>" for an unknown one.
std::string pmTypeName(uint8_t type);

// Revision-1 genre table: index -> name and long name.
const char* pmGenreName(uint32_t index);
const char* pmGenreLongName(uint32_t index);
// Index of the first row named genre exactly; 0 when none.
uint32_t pmGenreIndex(const std::string& genre);

struct PmHeader {
    uint8_t seq = 0;
    uint8_t rev = 0;
    uint8_t info = 0;
    uint8_t type = 0;
};

// Builds one message: the header first, then fields in wire order.
class PmWriter {
  public:
    PmWriter(uint8_t seq, uint8_t rev, uint8_t type);
    PmWriter& u32(uint32_t value);
    PmWriter& str(const std::string& text);
    PmWriter& raw(const std::string& bytes);
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;  // the encoded message so far
};

// Where a reader takes its bytes from. readExact fills exactly n bytes or returns false (end of
// stream, error, or the server stopping).
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual bool readExact(void* buffer, size_t n) = 0;
};

// Reads fields from a source. A failed read leaves the reader failed; why() says what went wrong.
class PmReader {
  public:
    // *source must outlive the reader.
    explicit PmReader(ByteSource& source) : source_(source) {}
    bool header(PmHeader* out);
    bool u32(uint32_t* out);
    // A counted string: a count above 1024 is refused before any text is read; the text is kept up
    // to its first zero byte.
    bool str(std::string* out);
    // Raw bytes, n of them.
    bool raw(size_t n, std::string* out);
    // Raw bytes, n of them, into out (which holds n).
    bool raw(size_t n, char* out);
    // The genre field of a message of revision rev: a table index for revision 1, two strings
    // (sub-genre, genre) otherwise.
    bool genre(uint8_t rev, std::string* genre, std::string* subGenre);
    const std::string& why() const { return why_; }

  private:
    bool fail(const char* why);
    ByteSource& source_;  // the stream read from
    std::string why_;     // reason of the first failure
};

// A ByteSource over a string, for reading messages held in memory.
class StringSource : public ByteSource {
  public:
    explicit StringSource(std::string data) : data_(std::move(data)) {}
    bool readExact(void* buffer, size_t n) override;
    size_t remaining() const { return data_.size() - pos_; }

  private:
    std::string data_;  // the bytes
    size_t pos_ = 0;    // next byte to hand out
};

}  // namespace orvosim
