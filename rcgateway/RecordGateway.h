// RecordGateway: the client's view of one CD drive of a server, created by the Gateway for each
// drive the STATUS DRIVES reply counts (numbered from 1) and destroyed with it.
// Only the constructor, the drive's initial state with its accessors, and the HandleUpdate entry
// point that CmdGateway routes CD and TRACKDB updates to are here; the drive's requests, listener
// and update handling come later, and until then HandleUpdate handles nothing (returns false).
// Threads: created on the receive thread during the start-up exchange; no lock.
#pragma once

#include <cstdint>

#include "GWDest.h"
#include "RcEnums.h"

class Gateway;
class Packet;

// The progress of a recording, as CD RECORD updates report it.
struct RecordProgress {
    int rtleft = 0;
    int trindex = 0;
    int trid = 0;
    int ttime = 0;
    int tleft = 0;
    int ttotal = 0;
    int tnum = 0;
    int mtime = 0;
    int mleft = 0;
};

class RecordGateway {
  public:
    // *gateway must outlive this object; drive is 1-based.
    RecordGateway(Gateway* gateway, int drive);
    RecordGateway(const RecordGateway&) = delete;
    RecordGateway& operator=(const RecordGateway&) = delete;

    bool HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
                      intptr_t v6);

    int drive() const { return drive_; }
    int record_state() const { return recordState_; }
    const RecordProgress& progress() const { return progress_; }
    int cd_type() const { return cdType_; }
    int media_id() const { return mediaId_; }
    int num_tracks() const { return numTracks_; }
    bool get_user(GWDest& user, int& driveState) const;

    Gateway* gateway() const { return gateway_; }

  private:
    Gateway* gateway_;
    int drive_;
    int cdType_ = CD_NONE;
    int mediaId_ = 0;
    int numTracks_ = 0;
    GWDest user_{GWDest::Unset, 0};
    int driveState_ = CD_IDLE;
    int recordState_ = CD_STOPPED;
    RecordProgress progress_;
};
