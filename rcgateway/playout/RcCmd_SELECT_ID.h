// SELECT ID request to a playout zone: selects a container (a playlist, id base 0x5000000, or an
// album, 0x6000000) and optionally one of its tracks, and plays when asked. The browse caches send
// it themselves, passing themselves as owner. The reply gives the selection's id, numbers, length
// and type. Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "RcCmdOwnerCB.h"
#include "RcHMS.h"

class RcCmd_SELECT_ID : public RcCmdOwnerCB<RcCmd_SELECT_ID> {
  public:
    // trackInSet: the 1-based track to select within the container; 0 selects the container only.
    RcCmd_SELECT_ID(const std::string& dest, uint32_t id, bool play, int trackInSet, GW_rctr* owner);

    int num() const { return num_; }
    int orig() const { return orig_; }
    int itemId() const { return id_; }
    int total() const { return total_; }
    const RcHMS& length() const { return length_; }
    const std::string& type() const { return type_; }
    const std::string& dest() const { return dest_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    int num_ = 0;
    int orig_ = 0;
    int id_ = 0;
    int total_ = 0;
    RcHMS length_;
    std::string type_;
    std::string dest_;
};
