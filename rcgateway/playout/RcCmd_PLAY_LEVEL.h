// PLAY LEVEL request to a playout zone: sets or changes its level, balance and mute (each by a
// ValueChange: no change, set to a value, change relative); the reply carries the new values.
// Completes when PLAY, LEVEL, BALANCE and MUTE are in place.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "RcCmdTmpl.h"

class RcCmd_PLAY_LEVEL : public RcCmdTmplCB<RcCmd_PLAY_LEVEL> {
  public:
    RcCmd_PLAY_LEVEL(const std::string& dest, int levelChange, int level, int balanceChange, int balance,
                     int muteChange, bool mute);

    int level() const { return level_; }
    int balance() const { return balance_; }
    bool mute() const { return mute_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    int level_ = 100;
    int balance_ = 0;
    bool mute_ = false;
};
