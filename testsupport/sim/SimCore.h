// The state shared by a simulated server's two port threads: the library, the fault plan with its
// counters, the power-mode wake-up, the transcript and the player-message sequence counter.
// Thread-safe: every member function takes the one mutex; lib() access needs lock().
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "FaultPlan.h"
#include "PmWire.h"
#include "SimLibrary.h"
#include "SimOptions.h"
#include "Transcript.h"

namespace orvosim {

class SimCore {
  public:
    SimCore(const SimOptions& options, SimLibrary library, FaultPlan plan);
    SimCore(const SimCore&) = delete;
    SimCore& operator=(const SimCore&) = delete;

    const SimOptions& options() const { return options_; }
    Transcript& transcript() { return transcript_; }

    // The library under the lock: hold the returned guard while using lib().
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }
    SimLibrary& lib() { return lib_; }

    SimLibrary snapshot();
    // Calls look with the library under the lock; look must not call back into the server.
    void inspect(const std::function<void(const SimLibrary&)>& look);
    void setPlan(FaultPlan plan);

    // Counts one request of kind and returns the rule that fires for it, if any; once a Hang rule
    // has fired, a Hang rule for every request.
    std::optional<FaultRule> fault(RequestKind kind);
    // Whether a Hang rule has fired: no request is answered and no new connection served from then on.
    bool hung();
    // Hangs the server from now on, as a Hang rule that fired.
    void hang();

    // The mode a power poll reports; counts the poll while the server is waking up.
    std::string pollPower();
    // A SYSTEM POWER MODE request: RUN from standby starts the wake-up when the plan asks for one.
    void setPower(const std::string& mode);

    // The header of the next player message sent: the next sequence byte and the library's revision.
    PmWriter pmReply(uint8_t type);

  private:
    struct RuleState {
        FaultRule rule;
        uint32_t seen = 0;  // requests of its kind so far
    };
    const SimOptions options_;      // fixed at construction
    std::mutex mutex_;              // guards everything below
    SimLibrary lib_;                // what the server holds
    std::vector<RuleState> rules_;  // the plan's rules with their counters
    int standbyPolls_ = -1;         // polls that still report STANDBY after a wake-up; -1 none planned
    int wakePollsLeft_ = -1;        // during a wake-up: polls left before RUN; -1 otherwise
    uint8_t seq_ = 0;               // player-message sequence counter
    bool hung_ = false;             // a Hang rule has fired
    Transcript transcript_;         // its own lock
};

}  // namespace orvosim
