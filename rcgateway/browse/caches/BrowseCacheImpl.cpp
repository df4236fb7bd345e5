// BrowseCacheImpl: construction, queries, the queue, synchronisation, fetching the current entry
// and completion. Moves, jumps, play and range listing are in BrowseCacheImplOps.cpp.
#include "BrowseCacheImpl.h"

#include <climits>
#include <cstdint>
#include <iostream>

#include "BrowseGWCB.h"
#include "BrowseGateway.h"
#include "CmdGateway.h"
#include "CompCmd_SEARCH_CACHE_SYNCH.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "GetCacheGenericList.h"
#include "RcCmd_SEARCH_CACHE_LIST.h"
#include "RcText.h"

// Registration happens here so the BrowseGateway can pass on updates and later detach this cache,
// so gw must not be null at construction, unlike later calls, which check gw_.
BrowseCacheImpl::BrowseCacheImpl(GatewayBase* gw, bool fixed) : gw_(gw), fixed_(fixed) {
    gw_->getBrowseGateway()->RegisterCacheIter(this);
}

BrowseCacheImpl::~BrowseCacheImpl() {
    if (!gw_) return;  // the gateway went first and detached this cache
    // A false return from UnRegisterCacheIter is only logged, and destruction goes on either way.
    if (!gw_->getBrowseGateway()->UnRegisterCacheIter(this))
        GWLogMsg(GWL_Warn, "BrowseCacheImpl %p dtor -  UnRegisterCacheIter failed", static_cast<void*>(this));
}

// Ids come from the connection's command gateway, so a cache's ids share one sequence with the
// other commands on that connection; callers check gw_ before asking.
int BrowseCacheImpl::nextId_() {
    return gw_->getCmdGateway()->nextCmdId();
}

// ---- queries

int BrowseCacheImpl::setWrap(int wrap) {
    // The unsigned cast folds both bounds into one test: -1 becomes a huge value and is refused,
    // so only 0 and 1 are taken.
    if (static_cast<unsigned>(wrap) > 1) return -1;
    wrap_ = wrap;
    return 0;
}

int BrowseCacheImpl::checkReady_() {
    if (status_ == BCI_Ready) return 0;
    if (status_ == BCI_Pending || !gw_) return -1;
    // A query on a stale cursor does not answer: it starts a synchronisation and returns that id,
    // and the caller asks again after the completion (a BCI_RESYNCH when nothing is queued).
    const int id = nextId_();
    dosynch_(id);
    return id;
}

int BrowseCacheImpl::getCurrent(BrowseItem& out) {
    const int r = checkReady_();
    if (r != 0) return r;
    // An empty list has no current entry, so this returns -1 even though the cursor is ready.
    if (count_ <= 0) return -1;
    out = current_;
    return 0;
}

int BrowseCacheImpl::isFirst(bool& out) {
    const int r = checkReady_();
    if (r == 0) out = indx_ == 0 && count_ > 0;
    return r;
}

int BrowseCacheImpl::isLast(bool& out) {
    const int r = checkReady_();
    // On an empty list indx_ is 0 and count_ - 1 is -1, so an empty list is never last, just as it
    // is never first.
    if (r == 0) out = indx_ == count_ - 1;
    return r;
}

int BrowseCacheImpl::getCount(int& out) {
    const int r = checkReady_();
    if (r == 0) out = count_;
    return r;
}

int BrowseCacheImpl::getIndex(int& out) {
    const int r = checkReady_();
    if (r == 0) out = indx_;
    return r;
}

int BrowseCacheImpl::getLastResult(GWCmdResult& out) {
    return playresult_.get(out);
}

int BrowseCacheImpl::resynch() {
    return checkReady_();  // 0 when ready, -1 when busy, else the synchronisation's id
}

void BrowseCacheImpl::Invalidate() {
    // While a request is in flight the invalidation is only noted, and docallback_ applies it when
    // that operation completes; a BCI_NeedSynch cursor needs nothing, since it synchronises on its
    // next use anyway.
    if (status_ == BCI_Pending) {
        invalidated_ = true;
    } else if (status_ == BCI_Ready) {
        status_ = BCI_NeedSynch;
        if (callback_) callback_->BGCB_cache_updated(getCacheId());
        if (callback_) callback_->BGCB_list_changed(getCacheId());
    }
}

// ---- the queue

int BrowseCacheImpl::queueAndRun_(BCI_Cmd* cmd) {
    const GW_refct hold(this);  // the operation may complete inside, and its listener let go
    queued_.reset(cmd);         // a command queued before goes without a completion
    // The id is read before running, because cmd may be completed and destroyed inside
    // execQueued_, for example when an empty list completes at once.
    const int id = cmd->tid;
    execQueued_();
    return id;
}

// A stale cursor first synchronises under the command's id, and reload_after_SYNCH then runs the
// command.
void BrowseCacheImpl::execQueued_() {
    if (status_ == BCI_NeedSynch)
        dosynch_(queued_->tid);
    else
        queued_->execute(*this);
}

void BrowseCacheImpl::completeQueued_(int tid, int outcome, GWCmdResult& r) {
    // Moved off the queue before the callback, so the listener can queue its next operation from
    // inside the callback without this one being replaced under it.
    std::unique_ptr<BCI_Cmd> cmd = std::move(queued_);
    // With nothing queued, a synchronisation started by a query or resynch ends here and is
    // reported as BCI_RESYNCH.
    if (!cmd) return docallback_(tid, BCI_RESYNCH, outcome, r);
    if (cmd->getOp() == BCI_PLAY) {
        playresult_.finish(cmd->tid, r);  // a play that failed before its request was sent
        // A play that reaches this point is still queued, and playCurrent takes it off the queue
        // once its request is sent, so whatever the fetch's outcome, it fails.
        outcome = BCI_Error;
    }
    docallback_(cmd->tid, cmd->getOp(), outcome, r);
}

// ---- synchronisation

void BrowseCacheImpl::sendSynch_(int tid, const std::string& listName, int mode, const std::string& text,
                                 const std::string& name) {
    // The state is set to pending first, so overlapping operations are refused until a completion
    // sets it again.
    status_ = BCI_Pending;
    // The completion of this synchronisation reports a list change, because the marker and range
    // may differ afterwards.
    list_changed_ = true;
    auto* synch = new CompCmd_SEARCH_CACHE_SYNCH(gw_, this, listName, mode, text, name);
    synch->setCallback(MakeCallBack(this, &BrowseCacheImpl::ack_SEARCH_CACHE_SYNCH));
    // The tid travels on the composite as its user value, and ack_SEARCH_CACHE_SYNCH reads it back
    // to carry on under the same id.
    synch->setUserValue(static_cast<uint32_t>(tid));
    synch->start();  // from here on the composite belongs to its commands
}

void BrowseCacheImpl::ack_SEARCH_CACHE_SYNCH(CompCmd_SEARCH_CACHE_SYNCH* cmd, GWCmdResult& r) {
    // Only a successful synchronisation overwrites the marker, range and position;
    // reload_after_SYNCH handles either outcome.
    if (r.code == GWCmdResult::OK) takeSynch_(*cmd);
    reload_after_SYNCH(r, static_cast<int>(cmd->userValue()));
}

void BrowseCacheImpl::takeSynch_(const CompCmd_SEARCH_CACHE_SYNCH& cmd) {
    marker_ = cmd.marker();
    base_ = static_cast<int>(cmd.base());
    count_ = static_cast<int>(cmd.count());
    indx_ = offsetOf_(cmd.index());  // out of the range: reload_after_SYNCH starts at 0
}

uint32_t BrowseCacheImpl::serverPosition_(int64_t offset) const {
    // Example: base_ 10 and offset 5 give server position 15; a negative sum gives 0, and a sum
    // above UINT32_MAX is held at UINT32_MAX.
    const int64_t position = base_ + offset;
    if (position < 0) return 0;
    return position > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(position);
}

int BrowseCacheImpl::offsetOf_(int64_t position) const {
    // Example: position 15 with base_ 10 gives offset 5.
    const int64_t offset = position - base_;
    return offset < INT_MIN || offset > INT_MAX ? -1 : static_cast<int>(offset);
}

void BrowseCacheImpl::reload_after_SYNCH(GWCmdResult& r, int tid) {
    if (r.code == GWCmdResult::OK) {
        if (indx_ < 0 || indx_ >= count_) indx_ = 0;
        current_valid_ = false;  // the position may have moved under the entry held
        // A queued move or jump runs now from the new marker; a play needs the current entry
        // first, so it waits for this fetch, and ack_SEARCH_CACHE_LIST then runs it.
        if (queued_ && !queued_->needsCurrent()) {
            GWLogMsg(GWL_Debug, "BrowseCacheImpl::reload_after_SYNCH rexecuting queued command %s",
                     toString(static_cast<BCIOp>(queued_->getOp())).c_str());
            queued_->execute(*this);
        } else {
            GWLogMsg(GWL_Debug,
                     "BrowseCacheImpl::reload_after_SYNCH no queued command, sending getcurrentrec_");
            getcurrentrec_(tid);
        }
    } else if (isOldMarker(r)) {
        GWLogMsg(GWL_Warn, "BrowseCacheImpl::reload_after_SYNCH  got RCERR_OldMarker - resubmitting");
        // The marker went stale during the synchronisation itself, so another synchronisation
        // starts under the same tid.
        dosynch_(tid);
    } else {
        status_ = BCI_NeedSynch;  // a queued command stays queued for the next synchronisation
        docallback_(tid, BCI_RESYNCH, BCI_Error, r);
    }
}

// ---- the current entry

void BrowseCacheImpl::getcurrentrec_(int tid) {
    std::cerr << "BrowseCacheImpl::getcurrentrec_ marker_ " << marker_ << " indx_ " << indx_ << " count_ "
              << count_ << std::endl;
    if (count_ > 0) {
        auto* sink = new GetCacheGenericList(getRecordKind());  // held by the listing's commands
        auto* list =
            new RcCmd_SEARCH_CACHE_LIST(gw_, this, sink, marker_, fixed_, serverPosition_(indx_), 1, 0);
        list->setCallback(MakeCallBack(this, &BrowseCacheImpl::ack_SEARCH_CACHE_LIST));
        // send_ stamps the tid on the request, so cmd->id() in ack_SEARCH_CACHE_LIST carries the
        // operation's id.
        send_(list, tid);
        return;
    }
    // With an empty list there is nothing to fetch: the operation completes at once with
    // BCI_Error, possibly still inside queueAndRun_ on the caller's thread.
    status_ = BCI_Ready;
    current_valid_ = false;
    GWCmdResult none(0, 0, "");
    completeQueued_(tid, BCI_Error, none);
}

void BrowseCacheImpl::ack_SEARCH_CACHE_LIST(RcCmd_SEARCH_CACHE_LIST* cmd, GWCmdResult& r) {
    GWLogMsg(GWL_Debug, "BrowseCacheImpl::ack_SEARCH_CACHE_LIST result %s", r.toString().c_str());
    // A stale marker restarts the synchronisation under the queued command's id, so that command
    // runs again once a new marker is held.
    if (isOldMarker(r)) return dosynch_(queuedId_(cmd->id()));
    const std::vector<BrowseItem>& entries = cmd->sink()->entries();
    // Only a reply with exactly one entry counts; zero or several entries leave current_ untouched
    // but mark it invalid.
    const bool ok = r.code == GWCmdResult::OK && entries.size() == 1;
    if (ok) current_ = entries[0];
    current_valid_ = ok;
    // A play takes itself off the queue before the cursor is ready for the next operation.
    if (ok && queued_ && queued_->needsCurrent()) return queued_->execute(*this);
    // The cursor is made ready before the callback, so the listener can start its next operation
    // from inside it.
    status_ = BCI_Ready;
    completeQueued_(cmd->id(), ok ? BCI_OK : BCI_Error, r);
}

// ---- completion

void BrowseCacheImpl::playResult_(int tid, int result, GWCmdResult& r) {
    // finish returns the list-change flag that is passed to report_ as listChanged.
    const bool listChanged = playresult_.finish(tid, r);
    report_(tid, BCI_PLAY, result, r, listChanged);
}

void BrowseCacheImpl::docallback_(int tid, int op, int result, GWCmdResult& r) {
    // An invalidation held back while pending takes effect before the listener hears of the
    // completion, so a query from inside the callback synchronises.
    if (invalidated_) {
        status_ = BCI_NeedSynch;
        invalidated_ = false;
    }
    // Cleared first: the listener may start the next operation from inside BGCB_ack_iter.
    const bool listChanged = list_changed_, currentChanged = current_changed_;
    list_changed_ = current_changed_ = false;
    if (callback_) callback_->BGCB_ack_iter(tid, op, result, r);
    // Read again: the listener may have detached itself.
    if (!callback_) return;
    // A list change outranks a move, so at most one of the two notifications is sent.
    if (listChanged)
        callback_->BGCB_list_changed(getCacheId());
    else if (currentChanged)
        callback_->BGCB_current_changed(getCacheId());
}

void BrowseCacheImpl::report_(int tid, int op, int result, GWCmdResult& r, bool listChanged) {
    // Unlike docallback_, this reads and clears no cursor flags and leaves invalidated_ alone,
    // because another operation may be running.
    if (callback_) callback_->BGCB_ack_iter(tid, op, result, r);
    if (callback_ && listChanged) callback_->BGCB_list_changed(getCacheId());
}
