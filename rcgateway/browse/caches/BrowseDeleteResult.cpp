/*
 * Every method holds the one lock for its whole body, so the pending id, the status and the result
 * are always read and written together.
 */
#include "BrowseDeleteResult.h"

BrowseDeleteResult::BrowseDeleteResult() = default;

void BrowseDeleteResult::start(int tid) {
    std::lock_guard<std::mutex> guard(lock_);
    pendingdeletetid_ = tid;
    havedeleteresult_ = 0;
}

bool BrowseDeleteResult::finish(int tid, const GWCmdResult& r) {
    std::lock_guard<std::mutex> guard(lock_);
    // A reply to any delete other than the last one started is dropped, and the status stays 0
    // until that delete's own reply arrives.
    if (tid != pendingdeletetid_) return false;
    deleteresult_ = r;
    havedeleteresult_ = 1;
    return true;
}

int BrowseDeleteResult::get(GWCmdResult& out) const {
    std::lock_guard<std::mutex> guard(lock_);
    out = deleteresult_;
    return havedeleteresult_;
}

BrowseDeleteResult::State BrowseDeleteResult::state() const {
    std::lock_guard<std::mutex> guard(lock_);
    return {pendingdeletetid_, havedeleteresult_};
}
