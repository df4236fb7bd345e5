/*
 * Keeps one status and result for every play, plus the ids of sent plays whose completions are to
 * report a list change. start sets the status to 0, and finish stores the reply it is given and
 * removes that play's id from the list.
 */
#include "BrowsePlayResult.h"

#include <algorithm>

void BrowsePlayResult::start() {
    std::lock_guard<std::mutex> guard(lock_);
    status_ = 0;
}

void BrowsePlayResult::sent(int tid, bool listChanged) {
    std::lock_guard<std::mutex> guard(lock_);
    if (listChanged) listChanged_.push_back(tid);
}

bool BrowsePlayResult::finish(int tid, const GWCmdResult& r) {
    std::lock_guard<std::mutex> guard(lock_);
    result_ = r;
    status_ = 1;
    const auto it = std::find(listChanged_.begin(), listChanged_.end(), tid);
    if (it == listChanged_.end()) return false;
    listChanged_.erase(it);
    return true;
}

int BrowsePlayResult::get(GWCmdResult& out) const {
    std::lock_guard<std::mutex> guard(lock_);
    out = result_;
    return status_;
}
