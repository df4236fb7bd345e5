// SELECT request to a playout zone for a container (MEDIA or a SelectListKinds word), by number or
// by a skip count, with flag bits 0 PLAY, 1 WRAP, 2 ALPHA. An OK reply gives the id, number and
// total; a WARNING (out of range) the neighbours prev and next.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "RcCmdTmpl.h"

class RcCmd_SELECT_SKIPorNUM : public RcCmdTmplCB<RcCmd_SELECT_SKIPorNUM> {
  public:
    // by: "SKIP", "NUM" or empty (no selector).
    RcCmd_SELECT_SKIPorNUM(const std::string& dest, const std::string& kind, const std::string& by, int n,
                           int flags);

    int itemId() const { return id_; }
    int num() const { return num_; }
    int total() const { return total_; }
    int prev() const { return prev_; }
    int next() const { return next_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;
    bool HandleAck_Warn(Packet& ack, GWCmdResult& r) override;

  private:
    int id_ = 0;
    int num_ = 0;
    int total_ = 0;
    int prev_ = 0;
    int next_ = 0;
};
