// RcCmd_STATUS_COMPR_ID: STATUS <COMPR><ID>id: the details of one encoding, read into an entry of its
// composite's list. Sent by a CompCmd_COMPR, on which it holds a counted reference. Acknowledged on
// the receive thread.
#pragma once

#include "RcCmdOwnerCB.h"

struct RecordEncoding;

class RcCmd_STATUS_COMPR_ID : public RcCmdOwnerCB<RcCmd_STATUS_COMPR_ID> {
  public:
    // Asks for encoding->id. REQUIRES: *encoding outlives the command (composite keeps it).
    RcCmd_STATUS_COMPR_ID(RecordEncoding* encoding, GW_rctr* composite);
    // False without a callback unless parameter 2 is tagged "COMPR"; unknown tags are skipped.
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

  private:
    RecordEncoding* encoding_;  // the entry filled; not owned
};
