// STATUS FREE COMPR request: how much recording time is left for one encoding, and
// whether the store is full. Completes only on a reply whose FREE, COMPR, ID and LEN
// are in place. Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>

#include "RcCmdOwnerCB.h"
#include "RcHMS.h"

class RcCmd_STATUS_FREE_ID : public RcCmdOwnerCB<RcCmd_STATUS_FREE_ID> {
  public:
    explicit RcCmd_STATUS_FREE_ID(uint32_t id);

    uint32_t encodingId() const { return id_; }
    const RcHMS& length() const { return length_; }
    bool full() const { return full_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    uint32_t id_ = 0;
    RcHMS length_;
    bool full_ = false;
};
