// RcCmd_STATUS_CD: STATUS <CD>drive: what the drive holds (disc type and, for an audio disc, its
// number of tracks, media id, user and drive state). Sent by the RecordGateway; acknowledged on the
// receive thread.
#pragma once

#include "DriveContents.h"
#include "RcCmdTmpl.h"

class RcCmd_STATUS_CD : public RcCmdTmplCB<RcCmd_STATUS_CD> {
  public:
    explicit RcCmd_STATUS_CD(int drive);
    // False without a callback unless parameter 2 is tagged "CD".
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    DriveContents contents;  // empty until an OK reply fills it
};
