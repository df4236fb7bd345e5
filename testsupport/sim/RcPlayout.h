// Serves the playout side of one remote-control connection of a simulated server: the requests
// addressed to a zone (play, stop, pause, skip, level, flags, selections, status and update
// subscriptions), the album details a zone's track update asks for, and the track counts and
// commits of a match-play. Zone state lives in the library (it outlasts the connection); the
// subscriptions, the search tags and the updates waiting to go out belong to the connection.
// Runs on the remote-control port's thread; the library is reached under SimCore's lock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FaultPlan.h"
#include "SimCore.h"
#include "SimPacket.h"

namespace orvosim {

class RcPlayout {
  public:
    explicit RcPlayout(SimCore& core) : core_(core) {}
    RcPlayout(const RcPlayout&) = delete;
    RcPlayout& operator=(const RcPlayout&) = delete;

    // The kind of a request addressed to a zone: Playout, or TrackDetails / AlbumDetails for the
    // zone's current track and album; none for anything a zone does not serve.
    static std::optional<RequestKind> classifyZone(const SimPacket& request);
    // AlbumDetails, TrackCount or TrackCommit for such requests to "server"; none otherwise.
    static std::optional<RequestKind> classifyServer(const SimPacket& request);

    bool isZone(const std::string& name);
    // The zone's current track; 0 when nothing is selected or there is no such zone.
    uint32_t currentTrack(const std::string& zone);

    // The reply to a Playout request (the changes it makes queue their updates).
    SimPacket answer(const SimPacket& request);
    SimPacket albumDetails(const SimPacket& request);
    SimPacket count(const SimPacket& request);
    // *committed tells whether the playlists changed.
    SimPacket commit(const SimPacket& request, bool* committed);

    // Moves the updates waiting to go out to *out, in order.
    void takeUpdates(std::vector<SimPacket>* out);

  private:
    enum Change : unsigned { kMode = 1, kSource = 2, kFlags = 4, kLevels = 8 };
    // Each REQUIRES core_.lock() held and z a zone of the library.
    SimPacket play(const SimPacket& request, SimZone& z);
    SimPacket select(const SimPacket& request, SimZone& z);
    SimPacket status(const SimPacket& request, SimZone& z);
    SimPacket subscribe(const SimPacket& request, SimZone& z);
    SimPacket selectTrack(const SimPacket& request, SimZone& z);
    SimPacket selectMedia(const SimPacket& request, SimZone& z);
    SimPacket selectSource(const SimPacket& request, SimZone& z);
    SimPacket selected(const SimPacket& request, SimZone& z, bool play);
    bool choose(SimZone& z, const std::string& container, uint32_t id, size_t track);
    void skipTo(SimZone& z, int64_t seconds);
    void changed(const SimZone& z, unsigned what);
    SimPacket update(const std::string& source) const;

    SimCore& core_;
    std::string subscriber_;                         // who the updates go to (the requester's name)
    std::map<std::string, unsigned> subscriptions_;  // Change bits by zone
    std::map<int, std::vector<uint32_t>> tags_;      // counted search results by tag
    int lastTag_ = 0;
    std::vector<SimPacket> updates_;  // waiting to go out after the reply
};

}  // namespace orvosim
