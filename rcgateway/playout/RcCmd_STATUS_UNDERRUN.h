// STATUS UNDERRUN request to a playout zone: six counters (underrun total and track, drop total and
// track, time total and track). Its reader also serves the zone's UNDERRUN updates, whose layout is
// the same one place earlier. Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "RcCmdTmpl.h"

class RcCmd_STATUS_UNDERRUN : public RcCmdTmplCB<RcCmd_STATUS_UNDERRUN> {
  public:
    static constexpr int kNumCounters = 6;

    explicit RcCmd_STATUS_UNDERRUN(const std::string& dest);

    // Reads UNDERRUN, TOTAL, TRACK, DROP, TOTAL, TRACK, TIME, TOTAL, TRACK from parameter first on,
    // the numbers by position into counters; every number after the first misplaced tag reads 0.
    // True when every tag was in place.
    static bool parse(const Packet& p, int first, int (&counters)[kNumCounters]);

    const int (&counters() const)[kNumCounters] { return counters_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    int counters_[kNumCounters] = {0, 0, 0, 0, 0, 0};
};
