// Serves one remote-control connection of a simulated server: frames the byte stream into packets,
// records each request, applies the fault plan and answers with ACK packets addressed to the
// requester with its sequence character. Runs on the remote-control port's thread; shared state is
// reached through SimCore, which locks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RcBrowse.h"
#include "RcCdService.h"
#include "RcOnline.h"
#include "RcPlayout.h"
#include "SimCore.h"
#include "SimPacket.h"
#include "SimSocket.h"

namespace orvosim {

class RcSession {
  public:
    // *core and *stream must outlive the session.
    RcSession(SimCore& core, SimStream& stream) : core_(core), stream_(stream) {}
    RcSession(const RcSession&) = delete;
    RcSession& operator=(const RcSession&) = delete;

    // Serves until the peer closes, the connection fails or the server stops.
    void run();

  private:
    // Handles one packet: its reply, then the updates it caused; false ends the connection.
    bool handle(const SimPacket& request);
    bool respond(const SimPacket& request);
    // Sends the updates the request caused (and moves running recordings on); false when the
    // connection failed.
    bool notify();
    std::optional<RequestKind> classify(const SimPacket& request);
    // The reply to a request without a fault, or an ERROR acknowledgement.
    SimPacket answer(const SimPacket& request, RequestKind kind);
    SimPacket albumTracks(const SimPacket& request);
    SimPacket trackDetails(const SimPacket& request);
    SimPacket configRead(const SimPacket& request);
    SimPacket remove(const SimPacket& request, RequestKind kind);
    SimPacket alterAlbum(const SimPacket& request);
    bool send(const SimPacket& request, const SimPacket& reply);

    SimCore& core_;                   // the server's shared state
    SimStream& stream_;               // the connection
    RcCdService cd_{core_};           // CD drives and subscriptions
    std::vector<SimPacket> updates_;  // updates to send after the reply
    RcPlayout playout_{core_};        // zones, counts and commits
    RcOnline online_{core_};          // the online service
    RcBrowse browse_{core_};          // search caches, playlists and their updates
};

}  // namespace orvosim
