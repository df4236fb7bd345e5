// RcCmd_STATUS_CD_RECORD: STATUS <CD>drive<RECORD>: whether the drive is recording, and the track and
// position it has reached. Sent by the RecordGateway; acknowledged on the receive thread.
#pragma once

#include "RcCmdTmpl.h"

class RcCmd_STATUS_CD_RECORD : public RcCmdTmplCB<RcCmd_STATUS_CD_RECORD> {
  public:
    explicit RcCmd_STATUS_CD_RECORD(int drive);
    // False without a callback unless the reply begins <CD>..<RECORD>.
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    bool recording = false;
    int track = 0;
    int position = 0;
};
