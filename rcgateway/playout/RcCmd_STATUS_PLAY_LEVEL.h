// STATUS PLAY LEVEL request to a playout zone: its level, balance, mute and fixed-level flag.
// Completes when PLAY, LEVEL, BALANCE, MUTE and FIXED are in place.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "RcCmdTmpl.h"

class RcCmd_STATUS_PLAY_LEVEL : public RcCmdTmplCB<RcCmd_STATUS_PLAY_LEVEL> {
  public:
    explicit RcCmd_STATUS_PLAY_LEVEL(const std::string& dest);

    int level() const { return level_; }
    int balance() const { return balance_; }
    bool mute() const { return mute_; }
    bool fixed() const { return fixed_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    int level_ = 100;
    int balance_ = 0;
    bool mute_ = false;
    bool fixed_ = true;
};
