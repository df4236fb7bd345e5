#include "SimLibrary.h"

#include <algorithm>

namespace orvosim {

SimAlbum* SimLibrary::findAlbum(uint32_t id) {
    for (SimAlbum& a : albums) {
        if (a.id == id) return &a;
    }
    return nullptr;
}

const SimAlbum* SimLibrary::findAlbum(uint32_t id) const {
    return const_cast<SimLibrary*>(this)->findAlbum(id);
}

SimTrack* SimLibrary::findTrack(uint32_t id, SimAlbum** album) {
    for (SimAlbum& a : albums) {
        for (SimTrack& t : a.tracks) {
            if (t.id != id) continue;
            if (album) *album = &a;
            return &t;
        }
    }
    if (album) *album = nullptr;
    return nullptr;
}

const SimArtist* SimLibrary::findArtist(uint32_t id) const {
    for (const SimArtist& a : artists) {
        if (a.id == id) return &a;
    }
    return nullptr;
}

SimPlaylist* SimLibrary::findPlaylist(uint32_t id) {
    for (SimPlaylist& pl : playlists) {
        if (pl.id == id) return &pl;
    }
    return nullptr;
}

bool SimLibrary::hasCddb(const std::string& cddbId) const {
    if (cddbId.empty()) return false;
    return std::any_of(albums.begin(), albums.end(), [&](const SimAlbum& a) { return a.cddbId == cddbId; });
}

uint32_t SimLibrary::createArtist(const std::string& name) {
    SimArtist artist{freshArtistId(), name};
    artists.push_back(artist);
    return artist.id;
}

uint32_t SimLibrary::createAlbum(const std::string& title, const std::string& cddbId,
                                 const std::string& genre, const std::string& subGenre, uint32_t artistId) {
    const SimArtist* artist = findArtist(artistId);
    if (!artist) return 0;
    SimAlbum album;
    album.id = freshAlbumId();
    album.title = title;
    album.artist = artist->name;
    album.genre = genre;
    album.subGenre = subGenre;
    album.cddbId = cddbId;
    album.artistId = artistId;
    albums.push_back(std::move(album));
    return albums.back().id;
}

uint32_t SimLibrary::addTrack(uint32_t albumId, const std::string& name, uint32_t format,
                              uint32_t lengthSeconds, std::string media) {
    SimAlbum* album = findAlbum(albumId);
    if (!album) return 0;
    SimTrack track;
    track.id = freshTrackId();
    track.name = name;
    track.format = format;
    track.lengthSeconds = lengthSeconds;
    track.hasMedia = true;
    track.media = std::move(media);
    album->tracks.push_back(std::move(track));
    return album->tracks.back().id;
}

uint32_t SimLibrary::createPlaylist(const std::string& name, std::vector<uint32_t> trackIds) {
    playlists.push_back({freshPlaylistId(), name, std::move(trackIds)});
    return playlists.back().id;
}

bool SimLibrary::deleteAlbum(uint32_t id) {
    auto it = std::find_if(albums.begin(), albums.end(), [&](const SimAlbum& a) { return a.id == id; });
    if (it == albums.end()) return false;
    albums.erase(it);
    return true;
}

bool SimLibrary::deleteTrack(uint32_t id) {
    SimAlbum* album = nullptr;
    if (!findTrack(id, &album)) return false;
    auto& tracks = album->tracks;
    tracks.erase(std::find_if(tracks.begin(), tracks.end(), [&](const SimTrack& t) { return t.id == id; }));
    return true;
}

size_t SimLibrary::trackCount() const {
    size_t n = 0;
    for (const SimAlbum& a : albums) n += a.tracks.size();
    return n;
}

}  // namespace orvosim
