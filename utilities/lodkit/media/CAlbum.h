// One album as a server holds it: descriptive data, ids and its tracks. Filled from a server's
// search results or from the backup catalogue; compared by Verify. Copied by value;
// moved without copying its texts or tracks. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "media/CTrackList.h"

class CAlbum {
  public:
    CAlbum() = default;
    virtual ~CAlbum() = default;
    // Copies and moves every field and the tracks; a move takes the texts' and the track list's
    // storage, so that a list of albums grows and erases without copying any album.
    CAlbum(const CAlbum&) = default;
    CAlbum(CAlbum&&) = default;
    CAlbum& operator=(const CAlbum&) = default;
    CAlbum& operator=(CAlbum&&) = default;

    const std::string& GetGenre() const { return Genre; }
    void SetGenre(const std::string& genre) { Genre = genre; }
    const std::string& GetSubGenre() const { return SubGenre; }
    void SetSubGenre(const std::string& subGenre) { SubGenre = subGenre; }
    const std::string& GetCDDBID() const { return CDDBID; }
    void SetCDDBID(const std::string& cddbId) { CDDBID = cddbId; }
    const std::string& GetArtist() const { return Artist; }
    void SetArtist(const std::string& artist) { Artist = artist; }
    const std::string& GetTitle() const { return Title; }
    void SetTitle(const std::string& title) { Title = title; }
    uint32_t GetID() const { return ID; }
    void SetID(uint32_t id) { ID = id; }
    uint32_t GetArtistID() const { return ArtistID; }
    void SetArtistID(uint32_t id) { ArtistID = id; }
    CTrackList& GetTracks() { return Tracks; }
    const CTrackList& GetTracks() const { return Tracks; }
    void SetTracks(const CTrackList& tracks) { Tracks = tracks; }

    // Equal when Genre, CDDBID, Artist and Title are, and the tracks are equal in order.
    // SubGenre, the ids and the tracks' other fields are not compared.
    bool operator==(const CAlbum& other) const;
    bool operator!=(const CAlbum& other) const { return !(*this == other); }
    // Order by ID.
    bool operator<(const CAlbum& other) const { return ID < other.ID; }
    bool operator>(const CAlbum& other) const { return ID > other.ID; }

    // The Title shortened for messages.
    std::string GetDisplayName() const;
    // The size estimates of the tracks: their sum and the largest.
    uint64_t GetTotalSize(bool rethrow) { return Tracks.GetTotalSize(rethrow); }
    uint64_t GetLargestTrackSize(bool rethrow) { return Tracks.GetLargestTrackSize(rethrow); }

  private:
    std::string Genre;
    std::string SubGenre;
    std::string CDDBID;  // empty when the server has none
    std::string Artist;
    std::string Title;
    uint32_t ID = 0;        // the album's id on the server it was read from
    uint32_t ArtistID = 0;  // the id of its artist created on a destination server
    CTrackList Tracks;      // in album order
};
