// The program under test started with the fake-drives library (testsupport/fakedrives): while a
// FakeDrives lives, every run preloads it, with the drives of a size and the drives that keep no
// modes or locks set through it; the environment is as it was found once it goes. One at a time;
// the test thread only.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "ScopedEnv.h"

class FakeDrives {
  public:
    FakeDrives() : preload_("LD_PRELOAD", LODKIT_FAKE_DRIVES_LIBRARY), asan_("ASAN_OPTIONS", AsanOptions()) {}
    FakeDrives(const FakeDrives&) = delete;
    FakeDrives& operator=(const FakeDrives&) = delete;

    // Makes host folder a drive of size bytes (the free space is that less what the folder holds).
    void Size(const std::string& folder, std::uint64_t size) {
        sizes_.reset();
        sizes_.emplace("LODKIT_FAKE_DRIVES", std::to_string(size) + " " + folder);
    }
    // Makes chmod and fchmod below host folder fail with chmodError, and flock with flockError
    // (0: as the real file system does).
    void Limit(const std::string& folder, int chmodError, int flockError) {
        limits_.reset();
        limits_.emplace("LODKIT_FAKE_LIMITS",
                        std::to_string(chmodError) + " " + std::to_string(flockError) + " " + folder);
    }

  private:
    // A sanitized program accepts a library loaded before its runtime.
    static std::string AsanOptions() {
        const char* asan = std::getenv("ASAN_OPTIONS");
        return (asan != nullptr ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
    }

    ScopedEnv preload_, asan_;
    std::optional<ScopedEnv> sizes_, limits_;  // set once asked for
};
