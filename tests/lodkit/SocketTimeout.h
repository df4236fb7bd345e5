// The player-message library's socket time-out, shortened for one test and restored afterwards.
// Used from the test thread, before any session opens a socket.
#pragma once

#include "ComsSettings.h"

class SocketTimeout {
  public:
    explicit SocketTimeout(int ms) : saved_(orvo::comsSettings().socketTimeoutMs) {
        orvo::comsSettings().socketTimeoutMs = ms;
    }
    ~SocketTimeout() { orvo::comsSettings().socketTimeoutMs = saved_; }
    SocketTimeout(const SocketTimeout&) = delete;
    SocketTimeout& operator=(const SocketTimeout&) = delete;

  private:
    int saved_;  // the time-out before
};
