// Serves the browse side of one remote-control connection of a simulated server: search caches of
// every list kind (albums, artists, genres, playlists, presets, an artist's or genre's albums) with
// their finds and pages, the tracks of a playlist, playlist commits of track ids, playlist deletes
// and renames, preset clears, and the PLAYLISTDB and CACHE subscriptions with the updates that edits
// cause. A cache is a snapshot of its list taken when it is opened; caches and subscriptions belong
// to the connection, the library to SimCore. Runs on the remote-control port's thread; the library
// is reached under SimCore's lock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "FaultPlan.h"
#include "SimCore.h"
#include "SimPacket.h"

namespace orvosim {

class RcBrowse {
  public:
    // *core must outlive the service.
    explicit RcBrowse(SimCore& core) : core_(core) {}
    RcBrowse(const RcBrowse&) = delete;
    RcBrowse& operator=(const RcBrowse&) = delete;

    // CacheFind, PlaylistTracks, PlaylistCommit, PlaylistEdit or BrowseUpdates for such requests
    // to "server"; none otherwise.
    static std::optional<RequestKind> classify(const SimPacket& request);
    // True for the kinds answer serves (CacheOpen and CacheList included).
    static bool serves(RequestKind kind);

    // The reply to a request of a kind it serves; the changes it makes queue their updates.
    SimPacket answer(const SimPacket& request, RequestKind kind);
    // An edit elsewhere changed the albums: queues CACHE MEDIA CLOSE when subscribed.
    void albumsChanged();
    // An edit elsewhere changed the playlists: closes the PLAYLIST caches and queues PLAYLISTDB and
    // CACHE PLAYLIST CLOSE when subscribed.
    void playlistsChanged();
    // Moves the updates waiting to go out to *out, in order.
    void takeUpdates(std::vector<SimPacket>* out);

  private:
    struct Row {
        uint32_t id = 0;
        std::string name, artist, genre;
    };
    struct Cache {
        std::string kind;  // the list kind it was opened for
        std::vector<Row> rows;
        std::unordered_map<uint32_t, size_t> firstAt;  // the position of each id's first row
    };
    SimPacket open(const SimPacket& request);
    SimPacket find(const SimPacket& request);
    SimPacket list(const SimPacket& request);
    SimPacket playlistTracks(const SimPacket& request);
    SimPacket commit(const SimPacket& request);
    SimPacket edit(const SimPacket& request);
    SimPacket subscribe(const SimPacket& request);
    // The rows of a list kind as the library holds them now. REQUIRES: SimCore's lock held.
    std::vector<Row> rowsOf(const std::string& kind);
    // The open cache a request names; null when it names none.
    const Cache* cacheOf(const SimPacket& request) const;
    // The error for a request naming no open cache: an outdated marker, or one never handed out.
    SimPacket noCache(const SimPacket& request) const;
    // Queues the updates of a changed list kind ("PLAYLIST", "PRESET", "MEDIA").
    void changed(const std::string& kind);

    SimCore& core_;
    std::map<std::string, Cache> caches_;  // open caches by marker
    std::set<std::string> closed_;         // markers of caches closed by a change
    unsigned markers_ = 0;                 // markers handed out so far
    std::string subscriber_;               // who the updates go to
    bool playlistDb_ = false;              // PLAYLISTDB updates wanted
    bool cacheClose_ = false;              // CACHE ... CLOSE updates wanted
    std::vector<SimPacket> updates_;       // waiting to go out after the reply
};

}  // namespace orvosim
