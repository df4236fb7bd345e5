#include "connection/CConnectionLink.h"

#include <algorithm>

#include "connection/CTransaction.h"

CConnectionLink::~CConnectionLink() {
    std::lock_guard<std::mutex> guard(lock_);
    for (CTransaction* follower : followers_) follower->link_ = nullptr;
    followers_.clear();
}

void CConnectionLink::Open() {
    lost_ = lostForGood_.load();
    ++generation_;
}

void CConnectionLink::LoseForGood() {
    lostForGood_ = true;
    Lose();
}

void CConnectionLink::Lose() {
    std::lock_guard<std::mutex> guard(lock_);
    lost_ = true;
    for (CTransaction* follower : followers_) follower->recorded_.Set();
}

void CConnectionLink::Add_(CTransaction* follower) {
    std::lock_guard<std::mutex> guard(lock_);
    if (std::find(followers_.begin(), followers_.end(), follower) == followers_.end())
        followers_.push_back(follower);
}

void CConnectionLink::Remove_(CTransaction* follower) {
    std::lock_guard<std::mutex> guard(lock_);
    followers_.erase(std::remove(followers_.begin(), followers_.end(), follower), followers_.end());
}
