// RcCmd_STATUS_CD_MEDIA: STATUS <CD>drive<MEDIA>: whether a disc is present, and its media id, name,
// artist, genre and whether it was looked up. The first step of a CD data query; holds a counted
// reference on its composite. Acknowledged on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "RcCmdOwnerCB.h"

class RcCmd_STATUS_CD_MEDIA : public RcCmdOwnerCB<RcCmd_STATUS_CD_MEDIA> {
  public:
    // composite may be null.
    RcCmd_STATUS_CD_MEDIA(int drive, GW_rctr* composite);
    // False without a callback unless the reply begins <CD>..<MEDIA>; without <ID> next, the disc
    // is reported not present.
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    std::string artist;
    std::string name;
    std::string genre;
    uint32_t mediaId = 0;
    bool present = false;
    bool lookedUp = false;
};
