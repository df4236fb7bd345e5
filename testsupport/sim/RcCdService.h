// RcCdService: a simulated server's CD drives, compression encodings and update subscriptions as
// one remote-control connection sees them. It answers the CD status, recording, abort, eject,
// compression and subscription requests, builds the UPDATE packets they cause for this connection's
// subscriptions, and moves every running recording on by one track with each later request (so a
// test sets the pace). The drives live in the library; the subscriptions belong to the connection.
// Runs on the remote-control port's thread; takes SimCore's lock where it says so.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FaultPlan.h"
#include "SimCore.h"
#include "SimPacket.h"

namespace orvosim {

// Error number of a request the drive cannot take now (recording, not recording).
constexpr uint32_t kErrBusy = 0x04;

class RcCdService {
  public:
    // *core must outlive the service.
    explicit RcCdService(SimCore& core) : core_(core) {}
    RcCdService(const RcCdService&) = delete;
    RcCdService& operator=(const RcCdService&) = delete;

    // True for the kinds answer serves.
    static bool serves(RequestKind kind);
    // True for a request the server takes although it names a zone: CONFIG READ of
    // PlaybackEncodings/Audio addressed to "Z01".
    static bool servesZone(const SimPacket& request);
    // The value of an encoding setting (RecordEncodings/Audio of the server, PlaybackEncodings/Audio
    // of "Z01"; servers from 1.3 on): true with *value set, false for any other item.
    // REQUIRES: SimCore's lock held (lib is the server's).
    static bool encodingSetting(const SimLibrary& lib, const SimPacket& request, std::string* value);

    // The reply to a request of a kind it serves; appends the updates it causes. Takes the lock.
    SimPacket answer(const SimPacket& request, RequestKind kind, std::vector<SimPacket>* updates);
    // After each request's reply: every running recording but one started by this very request
    // finishes its track, appending the updates. Takes the lock.
    void afterRequest(std::vector<SimPacket>* updates);
    // A track-database change (a deletion): appends the TRACKDB update when subscribed. Touches no
    // library state, so it may run under the lock.
    void trackDbChanged(const char* info, uint32_t media, uint32_t track, std::vector<SimPacket>* updates);
    // The album, or one of its tracks, was deleted: a recording of its disc ends, since its track
    // numbers no longer name the tracks it was started for. REQUIRES: SimCore's lock held.
    void albumDeletedFrom(uint32_t albumId, std::vector<SimPacket>* updates);

  private:
    SimPacket status(const SimPacket& request, uint32_t n);
    SimPacket media(const SimPacket& request, uint32_t n);
    SimPacket recordStatus(const SimPacket& request, uint32_t n);
    SimPacket subscribe(const SimPacket& request, RequestKind kind);
    SimPacket comprDetails(const SimPacket& request);
    SimPacket record(const SimPacket& request, uint32_t n, std::vector<SimPacket>* updates);
    SimPacket abort(const SimPacket& request, uint32_t n, std::vector<SimPacket>* updates);
    SimPacket eject(const SimPacket& request, uint32_t n, std::vector<SimPacket>* updates);

    // The updates; each appends only what this connection subscribed to. REQUIRES: lock held.
    void typeUpdate(SimLibrary& lib, uint32_t n, std::vector<SimPacket>* updates) const;
    void trayUpdates(SimLibrary& lib, uint32_t n, std::vector<SimPacket>* updates) const;
    void progressUpdate(SimLibrary& lib, uint32_t n, std::vector<SimPacket>* updates) const;
    // Ends drive n's recording and reports it; the tracks finished keep their audio.
    void endRecording(SimLibrary& lib, uint32_t n, std::vector<SimPacket>* updates);

    SimCore& core_;               // the server's shared state
    std::string client_;          // the subscriber: source of this connection's latest request
    std::set<uint32_t> cdState_;  // drives whose CD TYPE updates are wanted
    bool tray_ = false;           // CD TRAY updates wanted (pre-1.3 form)
    bool media_ = false;          // CD MEDIA and NONE updates wanted (pre-1.3 form)
    bool record_ = false;         // CD RECORD updates wanted
    bool trackDb_ = false;        // TRACKDB updates wanted
    bool startedNow_ = false;     // the request being answered started a recording
};

}  // namespace orvosim
