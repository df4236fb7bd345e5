// For tests that use server discovery. Every such test on this machine, in any test process of any
// build or work tree, shares the one discovery group and port, so each holds a machine-wide lock (an
// flock on kLockPath) while it runs, and discovery sends and listens on the loopback interface only
// (TRANSMIT_NIC=127.0.0.1 for the test's lifetime). The wait for the lock is bounded.
// Construct it first in a test (or its fixture); it restores TRANSMIT_NIC and releases the lock when
// destroyed. One thread.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

class LoopbackDiscovery {
  public:
    static constexpr const char* kLockPath = "/tmp/lodkit-discovery.lock";
    static constexpr int kLockWaitSeconds = 240;
    static constexpr const char* kLoopback = "127.0.0.1";

    LoopbackDiscovery() {
        fd_ = ::open(kLockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) return;
        ::fchmod(fd_, 0666);  // so that a test run by any user can take it
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLockWaitSeconds);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (const char* old = std::getenv("TRANSMIT_NIC")) previous_ = old;
        ::setenv("TRANSMIT_NIC", kLoopback, 1);
    }
    ~LoopbackDiscovery() {
        if (fd_ < 0) return;
        if (previous_) {
            ::setenv("TRANSMIT_NIC", previous_->c_str(), 1);
        } else {
            ::unsetenv("TRANSMIT_NIC");
        }
        ::close(fd_);  // releases the lock
    }
    LoopbackDiscovery(const LoopbackDiscovery&) = delete;
    LoopbackDiscovery& operator=(const LoopbackDiscovery&) = delete;

    // False when the lock could not be had in time; the test must not run discovery then.
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;                          // the lock file, locked while >= 0
    std::optional<std::string> previous_;  // TRANSMIT_NIC before the test
};
