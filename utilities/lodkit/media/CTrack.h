// One track of an album: its descriptive data from the server and the local file of its audio.
// Also decides the track file's name and path (its encrypted file's too) and estimates its size for
// the free-space checks. Copied by value; moved without copying its texts.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "media/CFileMedia.h"

class CTrack {
  public:
    // The extension of a track's encrypted file, which takes the place of the type's.
    static constexpr const char* kEncryptedExtension = ".enc";
    // The largest track file a server takes: its size goes to the server in 32 bits.
    static constexpr uint64_t kMaxFileBytes = 0xFFFFFFFF;

    CTrack() = default;
    virtual ~CTrack() = default;
    // Copies and moves every field; a move takes the texts' storage instead of copying it.
    CTrack(const CTrack&) = default;
    CTrack(CTrack&&) = default;
    CTrack& operator=(const CTrack&) = default;
    CTrack& operator=(CTrack&&) = default;

    int GetType() const { return Type; }
    void SetType(int type) { Type = type; }
    const std::string& GetName() const { return Name; }
    void SetName(const std::string& name) { Name = name; }
    uint32_t GetServerId() const { return ServerId; }
    void SetServerId(uint32_t id) { ServerId = id; }
    bool GetHasMedia() const { return HasMedia; }
    void SetHasMedia(bool hasMedia) { HasMedia = hasMedia; }
    int GetLength() const { return Length; }
    void SetLength(int length) { Length = length; }
    CFileMedia& GetMedia() { return Media; }
    const CFileMedia& GetMedia() const { return Media; }
    void SetMediaFileName(const std::string& name) { Media.SetFileName(name); }

    // Tracks are equal when their names are.
    bool operator==(const CTrack& other) const { return Name == other.Name; }
    bool operator!=(const CTrack& other) const { return !(*this == other); }

    // The Name shortened for messages.
    std::string GetDisplayName() const;

    // The size of the local file, or, when it has none or is empty, Length times the bytes per
    // second of Type. A failure to measure the file passes on with rethrow, else counts as 0.
    uint64_t EstimateSize(bool rethrow);
    // EstimateSize that answers 0 instead of passing any failure on.
    uint64_t EstimateSizeOrZero();

    // Whether Length is one a track can have: not negative, and no longer than a track file of
    // kMaxFileBytes plays at the lowest bytes per second of any type (about 74 hours).
    bool HasPossibleLength() const;

    // The bytes per second and the file extension of an audio type.
    static uint64_t BytesPerSecond(int type);
    static const char* Extension(int type);

    // Builds the media's path: base\albumFolder\"%02d_<Name>" plus the type's extension (none
    // when the name has an extension already, unless it is kEncryptedExtension, which the
    // encryption of a backup writes): a name of the rule of LKTrackFileName.h.
    // Track 1 decides the album's folder; the others go into the folder it chose.
    void MakeMediaPath(const std::string& base, const std::string& albumFolder, int index);

  private:
    int Type = 0;           // the audio type, 1-7; 0 for an unknown server format
    std::string Name;       // the track's name
    uint32_t ServerId = 0;  // the track's id on its server
    bool HasMedia = false;  // whether the track has audio
    int Length = 0;         // length in seconds
    CFileMedia Media;       // the local file of the audio
};
