/*
 * Holds one connection's generation, lost flags and followers; Lose and the destructor tell the
 * followers under the lock, while Open only restarts lost_ and moves the generation on.
 */
#include "connection/CConnectionLink.h"

#include <algorithm>

CConnectionLink::~CConnectionLink() {
    std::lock_guard<std::mutex> guard(lock_);
    for (Follower* follower : followers_) follower->LinkGone();
    followers_.clear();
}

void CConnectionLink::Open() {
    lost_ = lostForGood_.load();
    ++generation_;
}

void CConnectionLink::LoseForGood() {
    // Set before Lose, so a woken follower and any later Open already see the server lost for
    // good.
    lostForGood_ = true;
    Lose();
}

void CConnectionLink::Lose() {
    std::lock_guard<std::mutex> guard(lock_);
    lost_ = true;
    for (Follower* follower : followers_) follower->LinkLost();
}

void CConnectionLink::AddFollower(Follower* follower) {
    std::lock_guard<std::mutex> guard(lock_);
    if (std::find(followers_.begin(), followers_.end(), follower) == followers_.end())
        followers_.push_back(follower);
}

void CConnectionLink::RemoveFollower(Follower* follower) {
    std::lock_guard<std::mutex> guard(lock_);
    followers_.erase(std::remove(followers_.begin(), followers_.end(), follower), followers_.end());
}
