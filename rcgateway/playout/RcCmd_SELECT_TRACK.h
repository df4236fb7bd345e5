// SELECT TRACK request to a playout zone: selects a track of the current container by number or
// skips by a count. An OK reply gives the track's id, numbers, length and compression; a WARNING
// (out of range) gives the number and total. Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "RcCmdTmpl.h"
#include "RcHMS.h"

class RcCmd_SELECT_TRACK : public RcCmdTmplCB<RcCmd_SELECT_TRACK> {
  public:
    // by: "SKIP", "NUM" or empty (no selector).
    RcCmd_SELECT_TRACK(const std::string& dest, const std::string& by, int n);

    int trackId() const { return id_; }
    int num() const { return num_; }
    int orig() const { return orig_; }
    int total() const { return total_; }
    const RcHMS& length() const { return length_; }
    int compr() const { return compr_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;
    bool HandleAck_Warn(Packet& ack, GWCmdResult& r) override;

  private:
    int id_ = 0;
    int num_ = 0;
    int orig_ = 0;
    int total_ = 0;
    RcHMS length_;
    int compr_ = -1;
};
