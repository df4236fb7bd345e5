// BrowsePlayResult: the result of a browse list's last play. A play's request runs while the list
// takes other operations, so the play's completion writes it on the receive thread while the
// caller's thread starts the next play or reads it; it also keeps, for each play sent, whether its
// completion is to report a list change. Thread-safe (one lock, held for the copy only).
#pragma once

#include <mutex>
#include <vector>

#include "GWCmdResult.h"

class BrowsePlayResult {
  public:
    BrowsePlayResult() = default;
    BrowsePlayResult(const BrowsePlayResult&) = delete;
    BrowsePlayResult& operator=(const BrowsePlayResult&) = delete;

    // A play is outstanding from now on.
    void start();
    // Play tid has been sent; its completion reports a list change when listChanged.
    void sent(int tid, bool listChanged);
    // Play tid completed with r, which is held from now on; whether it reports a list change.
    bool finish(int tid, const GWCmdResult& r);
    // 0 while a play is outstanding, 1 once its result is held (copied to out), 2 when there is none.
    int get(GWCmdResult& out) const;

  private:
    mutable std::mutex lock_;
    int status_ = 2;                // as get returns it
    GWCmdResult result_{0, 0, ""};  // the last play's result
    std::vector<int> listChanged_;  // the plays sent whose completion reports a list change
};
