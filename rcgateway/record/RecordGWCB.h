// RecordGWCB: the listener of a RecordGateway: the results of the drive's requests and the changes
// of its disc, recording state and progress, and the track-database updates it sees. Every
// operation has an empty default; the embedder overrides what it uses. Listeners are never deleted
// through this interface. Called on the connection's receive thread; the references passed are
// valid during the call only.
#pragma once

#include <cstdint>
#include <vector>

#include "CDData.h"
#include "GWCmdResult.h"
#include "GWDest.h"
#include "RecordEncoding.h"
#include "RecordProgress.h"
#include "TrackDBUpdate.h"

class RecordGWCB {
  public:
    // Change flags of RGCB_cd_info.
    enum : int { CHANGED_TYPE = 1, CHANGED_USER = 2, CHANGED_STATE = 4, CHANGED_ALL = 7 };

    virtual void RGCB_ack_record_cd(int /*cmdId*/, int /*drive*/, GWCmdResult /*result*/, int /*total*/,
                                    int /*failed*/, int /*left*/) {}
    virtual void RGCB_ack_record_stop(int /*cmdId*/, int /*drive*/, GWCmdResult /*result*/) {}
    virtual void RGCB_ack_eject(int /*cmdId*/, int /*drive*/, GWCmdResult /*result*/) {}
    virtual void RGCB_ack_updates_cd(int /*cmdId*/, int /*drive*/, GWCmdResult /*result*/) {}
    virtual void RGCB_ack_updates_record(int /*cmdId*/, int /*drive*/, GWCmdResult /*result*/) {}
    virtual void RGCB_ack_encodings(int /*cmdId*/, int /*drive*/, GWCmdResult /*result*/,
                                    const std::vector<RecordEncoding>& /*encodings*/) {}
    virtual void RGCB_ack_cd_data(int /*cmdId*/, int /*drive*/, GWCmdResult /*result*/, bool /*mediaKnown*/,
                                  uint32_t /*mediaId*/, const CDData& /*data*/) {}
    // The disc has changed: its type (a CDMediaType) and media id.
    virtual void RGCB_cd_changed(int /*drive*/, int /*type*/, uint32_t /*mediaId*/) {}
    // The drive contents, with a mask of what changed (CHANGED_ALL: everything is new).
    virtual void RGCB_cd_info(int /*drive*/, int /*changeFlags*/, int /*type*/, uint32_t /*mediaId*/,
                              const GWDest& /*user*/, const int& /*driveState*/) {}
    // The record state (a CDDriveState: CD_STOPPED or CD_RECORDING) has changed.
    virtual void RGCB_record_state(int /*drive*/, int /*recordState*/) {}
    virtual void RGCB_record_progress(int /*drive*/, const RecordProgress& /*progress*/) {}
    virtual void RGCB_trackdb_update(int /*drive*/, const TrackDBUpdate& /*update*/) {}

  protected:
    ~RecordGWCB() = default;
};
