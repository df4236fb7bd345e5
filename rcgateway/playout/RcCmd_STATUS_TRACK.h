// STATUS TRACK request to a playout zone: the current track's id, its number in the container and
// its original number, its length, name and artist. Holds an optional owner (the track-update
// composite). Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "RcCmdOwnerCB.h"
#include "RcHMS.h"

class RcCmd_STATUS_TRACK : public RcCmdOwnerCB<RcCmd_STATUS_TRACK> {
  public:
    RcCmd_STATUS_TRACK(const std::string& dest, GW_rctr* owner);

    int trackId() const { return id_; }
    int num() const { return num_; }
    int orig() const { return orig_; }
    const RcHMS& length() const { return length_; }
    const std::string& name() const { return name_; }
    const std::string& artist() const { return artist_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    int id_ = 0;
    int num_ = 0;
    int orig_ = 0;
    RcHMS length_;
    std::string name_;
    std::string artist_;
};
