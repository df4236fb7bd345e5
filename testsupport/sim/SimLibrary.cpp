/*
 * Keeps the library's lists and, once buildIndex has run, hash maps from ids to list positions,
 * from tracks to their albums and from CDDB ids to album counts. Every mutator updates the maps
 * alongside the lists. Lookups check that a stored position still holds the id, and rebuild or
 * scan when it does not, so direct edits to the public lists still give right answers, only more
 * slowly. Playlists are never indexed.
 */
#include "SimLibrary.h"

#include <algorithm>

namespace orvosim {

void SimLibrary::Index::addAlbum(const SimAlbum& album, size_t at) {
    albumAt[album.id] = at;
    for (const SimTrack& t : album.tracks) albumOfTrack[t.id] = album.id;
    // A count rather than a flag, so a CDDB id shared by two albums stays known until both are
    // gone; empty ids are never counted.
    if (!album.cddbId.empty()) ++cddbCount[album.cddbId];
}

void SimLibrary::Index::dropAlbum(const SimAlbum& album) {
    albumAt.erase(album.id);
    for (const SimTrack& t : album.tracks) albumOfTrack.erase(t.id);
    auto it = cddbCount.find(album.cddbId);
    if (it != cddbCount.end() && --it->second == 0) cddbCount.erase(it);
}

void SimLibrary::buildIndex() {
    index_ = Index();
    index_.on = true;
    for (size_t i = 0; i < albums.size(); ++i) index_.addAlbum(albums[i], i);
    for (size_t i = 0; i < artists.size(); ++i) index_.artistAt[artists[i].id] = i;
}

SimAlbum* SimLibrary::findAlbum(uint32_t id) {
    if (index_.on) {
        auto it = index_.albumAt.find(id);
        if (it == index_.albumAt.end()) return nullptr;
        // A stored position is trusted only while the album there still has this id; an erase or
        // insert made directly on albums shifts positions.
        if (it->second < albums.size() && albums[it->second].id == id) return &albums[it->second];
        buildIndex();  // changed behind the index
        it = index_.albumAt.find(id);
        return it == index_.albumAt.end() ? nullptr : &albums[it->second];
    }
    for (SimAlbum& a : albums) {
        if (a.id == id) return &a;
    }
    return nullptr;
}

const SimAlbum* SimLibrary::findAlbum(uint32_t id) const {
    // Shares the mutable path, so a const lookup may also rebuild the index.
    return const_cast<SimLibrary*>(this)->findAlbum(id);
}

SimTrack* SimLibrary::findTrack(uint32_t id, SimAlbum** album) {
    if (album) *album = nullptr;
    // Pass 0 trusts the index; a miss in the holding album rebuilds it, and pass 1 tries once
    // more. An id absent from the map returns null at once, without a scan.
    for (int pass = 0; index_.on && pass < 2; ++pass) {
        auto it = index_.albumOfTrack.find(id);
        if (it == index_.albumOfTrack.end()) return nullptr;
        if (SimAlbum* holder = findAlbum(it->second)) {
            for (SimTrack& t : holder->tracks) {
                if (t.id != id) continue;
                if (album) *album = holder;
                return &t;
            }
        }
        if (pass == 0) buildIndex();  // the track moved behind the index
    }
    if (index_.on) return nullptr;
    for (SimAlbum& a : albums) {
        for (SimTrack& t : a.tracks) {
            if (t.id != id) continue;
            if (album) *album = &a;
            return &t;
        }
    }
    return nullptr;
}

const SimArtist* SimLibrary::findArtist(uint32_t id) const {
    if (index_.on) {
        auto it = index_.artistAt.find(id);
        // A stale position falls back to the linear scan below rather than rebuilding; an id
        // absent from the map means no such artist.
        if (it != index_.artistAt.end() && it->second < artists.size() && artists[it->second].id == id)
            return &artists[it->second];
        if (it == index_.artistAt.end()) return nullptr;
    }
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
    if (index_.on) return index_.cddbCount.count(cddbId) != 0;
    return std::any_of(albums.begin(), albums.end(), [&](const SimAlbum& a) { return a.cddbId == cddbId; });
}

uint32_t SimLibrary::createArtist(const std::string& name) {
    SimArtist artist{freshArtistId(), name};
    // Recorded before the push_back, when size() equals the new artist's position.
    if (index_.on) index_.artistAt[artist.id] = artists.size();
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
    // The artist's name is copied now; renaming the artist later leaves this album's name as it
    // was.
    album.artist = artist->name;
    album.genre = genre;
    album.subGenre = subGenre;
    album.cddbId = cddbId;
    album.artistId = artistId;
    albums.push_back(std::move(album));
    if (index_.on) index_.addAlbum(albums.back(), albums.size() - 1);
    return albums.back().id;
}

uint32_t SimLibrary::addTrack(uint32_t albumId, const std::string& name, uint32_t format,
                              uint32_t lengthSeconds, std::string media) {
    // Checked first so that no track id is used up for a missing album.
    if (!findAlbum(albumId)) return 0;
    SimTrack track;
    track.id = freshTrackId();
    track.name = name;
    track.format = format;
    track.lengthSeconds = lengthSeconds;
    track.hasMedia = true;
    track.media = std::move(media);
    return appendTrack(albumId, std::move(track))->id;
}

SimTrack* SimLibrary::appendTrack(uint32_t albumId, SimTrack track) {
    SimAlbum* album = findAlbum(albumId);
    if (!album) return nullptr;
    if (index_.on) index_.albumOfTrack[track.id] = albumId;
    album->tracks.push_back(std::move(track));
    return &album->tracks.back();
}

void SimLibrary::setCddb(SimAlbum* album, const std::string& cddbId) {
    if (index_.on) {
        // Dropped and re-added so the old CDDB id's count goes down and the new one's up; album
        // must point into albums, since its position comes from pointer difference.
        index_.dropAlbum(*album);
        album->cddbId = cddbId;
        index_.addAlbum(*album, static_cast<size_t>(album - albums.data()));
    } else {
        album->cddbId = cddbId;
    }
}

uint32_t SimLibrary::createPlaylist(const std::string& name, std::vector<uint32_t> trackIds) {
    playlists.push_back({freshPlaylistId(), name, std::move(trackIds)});
    return playlists.back().id;
}

bool SimLibrary::deleteAlbum(uint32_t id) {
    auto it = std::find_if(albums.begin(), albums.end(), [&](const SimAlbum& a) { return a.id == id; });
    if (it == albums.end()) return false;
    if (index_.on) {
        index_.dropAlbum(*it);
        // Albums after the erased one move down one place, so their stored positions drop by one
        // before the erase invalidates the iterator.
        for (auto later = it + 1; later != albums.end(); ++later) --index_.albumAt[later->id];
    }
    albums.erase(it);
    return true;
}

bool SimLibrary::deleteTrack(uint32_t id) {
    SimAlbum* album = nullptr;
    if (!findTrack(id, &album)) return false;
    auto& tracks = album->tracks;
    if (index_.on) index_.albumOfTrack.erase(id);
    // findTrack succeeded, so find_if finds the track and erase gets a valid iterator.
    tracks.erase(std::find_if(tracks.begin(), tracks.end(), [&](const SimTrack& t) { return t.id == id; }));
    return true;
}

size_t SimLibrary::trackCount() const {
    size_t n = 0;
    // Summed across albums on each call; nothing is cached.
    for (const SimAlbum& a : albums) n += a.tracks.size();
    return n;
}

}  // namespace orvosim
