// A drive that keeps no modes or no locks, pretended for one scope through platform's test limits
// (FileSystemLimits.h): chmod and fchmod below a folder answer one errno, flock another (0: the
// real call). Cleared at destruction, also when an assertion ends the test early. Shared by every
// test program; the limits are global: set and cleared from the test thread while no other runs.
#pragma once

#include <string>

#include "FileSystemLimits.h"

class ScopedTestLimits {
  public:
    // Mode calls at or below folder (a host path that exists; "" for everywhere) fail with
    // modeError, lock calls with lockError.
    ScopedTestLimits(const std::string& folder, int modeError, int lockError) {
        platform::SetTestLimits({folder, modeError, lockError});
    }
    ~ScopedTestLimits() { platform::ClearTestLimits(); }
    ScopedTestLimits(const ScopedTestLimits&) = delete;
    ScopedTestLimits& operator=(const ScopedTestLimits&) = delete;
};
