// Waits for tests on a busy machine: kPatientMs is far above any wait such a machine makes, so a
// test whose event is not a time-out waits that long for it, and a call that must end for another
// reason ends well within it. DefaultSocketTimeout sets the library's default socket time-out for the
// sockets made while one lives (this program shortens it for its time-out tests). Test thread only.
#pragma once

#include <cstdint>

#include "ComsSettings.h"

constexpr uint32_t kPatientMs = 60000;

class DefaultSocketTimeout {
  public:
    explicit DefaultSocketTimeout(uint32_t ms) : saved_(orvo::comsSettings().socketTimeoutMs) {
        orvo::comsSettings().socketTimeoutMs = static_cast<int>(ms);
    }
    ~DefaultSocketTimeout() { orvo::comsSettings().socketTimeoutMs = saved_; }
    DefaultSocketTimeout(const DefaultSocketTimeout&) = delete;
    DefaultSocketTimeout& operator=(const DefaultSocketTimeout&) = delete;

  private:
    int saved_;
};
