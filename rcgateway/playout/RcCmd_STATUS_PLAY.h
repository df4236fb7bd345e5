// STATUS PLAY request to a playout zone: the container being played: its type word, id, number of
// tracks, length, name and artist. Holds an optional owner (the track-update composite).
// Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "RcCmdOwnerCB.h"
#include "RcHMS.h"

class RcCmd_STATUS_PLAY : public RcCmdOwnerCB<RcCmd_STATUS_PLAY> {
  public:
    RcCmd_STATUS_PLAY(const std::string& dest, GW_rctr* owner);

    const std::string& type() const { return type_; }
    int itemId() const { return id_; }
    int total() const { return total_; }
    const RcHMS& length() const { return length_; }
    const std::string& name() const { return name_; }
    const std::string& artist() const { return artist_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    std::string type_;
    int id_ = 0;
    int total_ = 0;
    RcHMS length_;
    std::string name_;
    std::string artist_;
};
