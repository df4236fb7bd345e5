// BrowseDeleteResult: the result of a browse list's last delete. The delete's completion writes it on
// the receive thread while the caller's thread starts the next delete or polls the result, so the
// pending delete's id, the status and the result change together under one lock: a poll never sees
// a delete done with an earlier delete's result. Thread-safe (one lock, held for the copy only).
#pragma once

#include <mutex>

#include "GWCmdResult.h"

class BrowseDeleteResult {
  public:
    BrowseDeleteResult();
    BrowseDeleteResult(const BrowseDeleteResult&) = delete;
    BrowseDeleteResult& operator=(const BrowseDeleteResult&) = delete;

    // Delete tid is outstanding from now on; the reply to an earlier one is ignored.
    void start(int tid);
    // Delete tid completed with r, which is held from now on when tid is the pending delete;
    // whether it was (a reply to a delete overtaken by a newer one is not).
    bool finish(int tid, const GWCmdResult& r);
    // 0 while the pending delete is outstanding, 1 once its result is held (copied to out), 2 when
    // there is none.
    int get(GWCmdResult& out) const;

    // The pending delete's id (-1 before any) and the status, read together.
    struct State {
        int pendingdeletetid;
        int havedeleteresult;
    };
    State state() const;

  private:
    int pendingdeletetid_ = -1;           // the command id of the last delete request
    int havedeleteresult_ = 2;            // 2 none, 0 outstanding, 1 result held
    GWCmdResult deleteresult_{0, 0, ""};  // the last delete's result
    mutable std::mutex lock_;             // guards the three
};
