// STATUS PLAY FLAG request to a playout zone: its random and repeat switches. Completes when PLAY,
// FLAG, RANDOM and REPEAT are in place. Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "RcCmdTmpl.h"

class RcCmd_STATUS_PLAY_FLAG : public RcCmdTmplCB<RcCmd_STATUS_PLAY_FLAG> {
  public:
    explicit RcCmd_STATUS_PLAY_FLAG(const std::string& dest);

    bool random() const { return random_; }
    bool repeat() const { return repeat_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    bool random_ = false;
    bool repeat_ = false;
};
