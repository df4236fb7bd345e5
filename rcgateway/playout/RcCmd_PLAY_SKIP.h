// PLAY SKIP request to a playout zone: moves within the current track, relative or absolute, in
// whole seconds. The reply's POS (parameter 2 of an OK, 3 of a WARNING) gives the new position.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <string>

#include "RcCmdTmpl.h"

class RcCmd_PLAY_SKIP : public RcCmdTmplCB<RcCmd_PLAY_SKIP> {
  public:
    RcCmd_PLAY_SKIP(const std::string& dest, int n, bool relative);

    int position() const { return position_; }  // whole seconds

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;
    bool HandleAck_Warn(Packet& ack, GWCmdResult& r) override;

  private:
    bool readPosition_(Packet& ack, int i, GWCmdResult& r);

    int position_ = 0;
};
