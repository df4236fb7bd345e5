// Small drives for the programs an end-to-end test starts (testsupport/fakedrives): once Set, the
// programs run from this process are preloaded with the library, and the folder given is a drive of
// its own of the size given. The environment is put back as it was found when the object goes.
// Test thread only.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "ScopedEnv.h"

class FakeDrives {
  public:
    FakeDrives() = default;
    FakeDrives(const FakeDrives&) = delete;
    FakeDrives& operator=(const FakeDrives&) = delete;

    // Makes host folder a drive of size bytes (its free space is that less what the folder holds)
    // for the programs started from now on, in place of the drive set before.
    void Set(const std::string& folder, uint64_t size) {
        if (!preload_) {
            preload_ = std::make_unique<ScopedEnv>("LD_PRELOAD", LODKIT_FAKE_DRIVES_LIBRARY);
            // A sanitized program accepts a library loaded before its runtime.
            const char* asan = std::getenv("ASAN_OPTIONS");
            asan_ =
                std::make_unique<ScopedEnv>("ASAN_OPTIONS", (asan != nullptr ? std::string(asan) + ":" : "") +
                                                                "verify_asan_link_order=0");
        }
        drive_.reset();  // the variable as it was found, before it is set again
        drive_ = std::make_unique<ScopedEnv>("LODKIT_FAKE_DRIVES", std::to_string(size) + " " + folder);
    }

  private:
    std::unique_ptr<ScopedEnv> preload_, asan_, drive_;
};
