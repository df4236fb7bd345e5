/*
 * Serialises all use of one simulated server's shared state under a single mutex: copying and
 * inspecting the library, counting fault rules (which can latch the server into a hung state), the
 * standby wake-up countdown and player-message sequence numbers. setPower starts a wake-up that
 * later pollPower calls count down.
 */
#include "SimCore.h"

namespace orvosim {

SimCore::SimCore(const SimOptions& options, SimLibrary library, FaultPlan plan)
    : options_(options), lib_(std::move(library)) {
    // Built once here so the server's own copy answers lookups by id from the index.
    lib_.buildIndex();
    setPlan(std::move(plan));
}

SimLibrary SimCore::snapshot() {
    std::lock_guard<std::mutex> guard(mutex_);
    return lib_;
}

void SimCore::inspect(const std::function<void(const SimLibrary&)>& look) {
    std::lock_guard<std::mutex> guard(mutex_);
    look(lib_);
}

void SimCore::setPlan(FaultPlan plan) {
    std::lock_guard<std::mutex> guard(mutex_);
    rules_.clear();
    for (const FaultRule& r : plan.rules) rules_.push_back({r, 0});
    standbyPolls_ = plan.standbyPolls;
    wakePollsLeft_ = -1;
    if (standbyPolls_ >= 0) lib_.powerMode = "STANDBY";
}

std::optional<FaultRule> SimCore::fault(RequestKind kind) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (hung_) return FaultRule{kind, FaultAction::Hang};
    std::optional<FaultRule> fired;
    for (RuleState& s : rules_) {
        if (s.rule.kind != kind) continue;
        ++s.seen;
        // With skip 2 and times 1 only the third request of the kind fires; times 0 fires on every
        // request after the skip. Every matching rule counts the request, but the first in plan
        // order wins.
        bool inWindow = s.seen > s.rule.skip && (s.rule.times == 0 || s.seen <= s.rule.skip + s.rule.times);
        if (inWindow && !fired) fired = s.rule;
    }
    if (fired && fired->action == FaultAction::Hang) hung_ = true;
    return fired;
}

void SimCore::hang() {
    std::lock_guard<std::mutex> guard(mutex_);
    hung_ = true;
}

bool SimCore::hung() {
    std::lock_guard<std::mutex> guard(mutex_);
    return hung_;
}

std::string SimCore::pollPower() {
    std::lock_guard<std::mutex> guard(mutex_);
    // With standbyPolls 2, a wake-up reports STANDBY on two polls and RUN from the third on.
    if (wakePollsLeft_ > 0 && --wakePollsLeft_ == 0) {
        lib_.powerMode = "RUN";
        wakePollsLeft_ = -1;
        return "STANDBY";  // the poll that ends the wake-up still saw the server waking
    }
    return lib_.powerMode;
}

void SimCore::setPower(const std::string& mode) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (mode == "RUN" && lib_.powerMode == "STANDBY" && standbyPolls_ > 0) {
        wakePollsLeft_ = standbyPolls_;
        return;
    }
    wakePollsLeft_ = -1;
    lib_.powerMode = mode;
}

PmWriter SimCore::pmReply(uint8_t type) {
    std::lock_guard<std::mutex> guard(mutex_);
    return PmWriter(seq_++, lib_.revision, type);
}

}  // namespace orvosim
