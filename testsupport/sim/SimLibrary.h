// The state a simulated server serves: its identity (serial number, versions, power mode, free space,
// CD drives) and its music library of artists, albums and tracks with the tracks' media bytes and
// playlists, its playout zones and its online service.
// A plain value type: copying it copies everything (the media bytes shared until changed, SimBytes.h)
// but its index. Not synchronised; SimServer guards its copy, which it indexes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "SimBytes.h"
#include "SimCd.h"
#include "SimOnline.h"
#include "SimZone.h"

namespace orvosim {

struct SimTrack {
    uint32_t id = 0;
    std::string name;
    uint32_t format = 3;         // the server's compression code (2-8)
    uint32_t lengthSeconds = 0;  // sent as h:mm:ss
    bool hasMedia = true;        // false: the track has no audio file
    SimBytes media;              // the audio file's bytes (empty without media)
};

struct SimAlbum {
    uint32_t id = 0;
    std::string title;
    std::string artist;
    std::string genre;
    std::string subGenre;
    std::string cddbId;  // empty: the album has none
    uint32_t artistId = 0;
    std::vector<SimTrack> tracks;
};

struct SimArtist {
    uint32_t id = 0;
    std::string name;
};

struct SimPlaylist {
    uint32_t id = 0;
    std::string name;
    std::vector<uint32_t> trackIds;  // in playlist order
};

// Id bases: albums carry 0x06 in their top byte as the browse caches expect; tracks and artists get
// ranges of their own so that an id never names two kinds of object.
constexpr uint32_t kAlbumIdBase = 0x06000000;
constexpr uint32_t kTrackIdBase = 0x01000000;
constexpr uint32_t kArtistIdBase = 0x02000000;
// Playlists carry 0x05 in their top byte as the playlist caches expect.
constexpr uint32_t kPlaylistIdBase = 0x05000000;

// A preset: a named selection a zone can recall; preset n has id kPresetIdBase + n - 1.
struct SimPreset {
    uint32_t id = 0;
    std::string name;
};
constexpr uint32_t kPresetIdBase = 0x15000000;

// A software version below the 1.2.4.0 that clients require.
constexpr const char* kOldSoftwareVersion = "1.2.3-99";

struct SimLibrary {
    std::string serialNumber = "SIM00000001";
    std::string softwareVersion = "3.2.1-17";  // CONFIG Information/OrvoSoftwareVersion
    std::string protocolVersion = "1.4";       // VERSION SUPPORT
    uint8_t revision = 2;                      // player-message revision in every reply
    std::string powerMode = "RUN";
    uint32_t freeKiB = 100u * 1024 * 1024;  // reported free space in KiB
    uint32_t cdDrives = 1;
    std::vector<SimCdDrive> cd;  // drive n at n - 1; a drive without an entry is empty (SimCdDrives.h)
    std::vector<SimEncoding> encodings = defaultEncodings();
    uint32_t nextAlbum = 1;  // next id offsets above the bases
    uint32_t nextTrack = 1;
    uint32_t nextArtist = 1;
    std::vector<SimArtist> artists;
    std::vector<SimAlbum> albums;
    std::map<std::string, std::string> files;  // whole files moved by FileMessage, by name; not dumped
    std::vector<SimZone> zones;          // playout zones, named in the WHO reply after "server"; not dumped
    std::vector<SimPlaylist> playlists;  // listed by SEARCH CACHE OPEN PLAYLIST; not dumped
    uint32_t nextPlaylist = 1;           // not dumped
    std::vector<SimPreset> presets;      // in preset order; not dumped
    SimOnline online;

    // Indexes the library: from then on each lookup below costs the same at any library size, as
    // long as its albums, tracks, artists and CDDB ids change only through the functions below (a
    // lookup that finds the index out of date builds it anew). Without it a lookup reads the lists.
    void buildIndex();
    void dropIndex() { index_ = Index(); }

    SimAlbum* findAlbum(uint32_t id);
    const SimAlbum* findAlbum(uint32_t id) const;
    // The track with id and its album; nulls when there is none.
    SimTrack* findTrack(uint32_t id, SimAlbum** album = nullptr);
    const SimArtist* findArtist(uint32_t id) const;
    // Null when there is no playlist with id.
    SimPlaylist* findPlaylist(uint32_t id);
    // True when some album carries cddbId (never for an empty one).
    bool hasCddb(const std::string& cddbId) const;

    uint32_t createArtist(const std::string& name);
    // 0 when artistId names no artist.
    uint32_t createAlbum(const std::string& title, const std::string& cddbId, const std::string& genre,
                         const std::string& subGenre, uint32_t artistId);
    // Appends a track with media to an album; 0 when there is no such album.
    uint32_t addTrack(uint32_t albumId, const std::string& name, uint32_t format, uint32_t lengthSeconds,
                      std::string media);
    // Appends track, with its own id, to an album; null when there is no such album.
    SimTrack* appendTrack(uint32_t albumId, SimTrack track);
    void setCddb(SimAlbum* album, const std::string& cddbId);
    // Appends a playlist; its id is fresh.
    uint32_t createPlaylist(const std::string& name, std::vector<uint32_t> trackIds);
    bool deleteAlbum(uint32_t id);
    bool deleteTrack(uint32_t id);

    size_t trackCount() const;

    // Fresh ids; never 0 and never reused.
    uint32_t freshAlbumId() { return kAlbumIdBase + nextAlbum++; }
    uint32_t freshTrackId() { return kTrackIdBase + nextTrack++; }
    uint32_t freshArtistId() { return kArtistIdBase + nextArtist++; }
    uint32_t freshPlaylistId() { return kPlaylistIdBase + nextPlaylist++; }

  private:
    // Where each album and artist is in its list and which album holds each track, by id, and how
    // many albums carry each CDDB id. Empty and off in a copy.
    struct Index {
        bool on = false;
        std::unordered_map<uint32_t, size_t> albumAt;
        std::unordered_map<uint32_t, size_t> artistAt;
        std::unordered_map<uint32_t, uint32_t> albumOfTrack;
        std::unordered_map<std::string, size_t> cddbCount;

        Index() = default;
        Index(const Index&) {}
        Index& operator=(const Index&) { return *this = Index(); }
        Index(Index&&) = default;
        Index& operator=(Index&&) = default;

        void addAlbum(const SimAlbum& album, size_t at);
        void dropAlbum(const SimAlbum& album);
    };
    Index index_;
};

}  // namespace orvosim
