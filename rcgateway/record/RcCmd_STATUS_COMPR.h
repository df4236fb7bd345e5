// RcCmd_STATUS_COMPR: STATUS <COMPR>class: the ids of the encodings of a class ("AUDIO") on servers
// older than 01.03. Sent by a CompCmd_COMPR, on which it holds a counted reference. Acknowledged on
// the receive thread.
#pragma once

#include <string>
#include <vector>

#include "RcCmdOwnerCB.h"

class RcCmd_STATUS_COMPR : public RcCmdOwnerCB<RcCmd_STATUS_COMPR> {
  public:
    // composite may be null.
    RcCmd_STATUS_COMPR(GW_rctr* composite, const std::string& encodingClass);
    // False without a callback unless parameter 2 is tagged "COMPR".
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    std::vector<int> ids;  // in reply order
};
