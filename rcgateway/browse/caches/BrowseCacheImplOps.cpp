// BrowseCacheImpl: moves, letter steps, jumps, play and range listing.
#include <cctype>
#include <cstdint>
#include <utility>

#include "BrowseCacheImpl.h"
#include "BrowseGWCB.h"
#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "GetCacheGenericList.h"
#include "PlayoutGateway.h"
#include "RcCmd_SEARCH_CACHE_FIND_ID.h"
#include "RcCmd_SEARCH_CACHE_FIND_ST.h"
#include "RcCmd_SEARCH_CACHE_LIST.h"
#include "RcCmd_SELECT_ID.h"

namespace {

// The first byte of name lower-cased, as a signed 8-bit value (bytes from 0x80 up are negative).
int firstLetter(const std::string& name) {
    return static_cast<int8_t>(std::tolower(static_cast<unsigned char>(name[0])));
}

// c as a signed 8-bit value.
int asInt8(int c) {
    return static_cast<int8_t>(static_cast<uint8_t>(c));
}

}  // namespace

// ---- operations

int BrowseCacheImpl::cursor(int op, int n) {
    if (status_ == BCI_Pending || !gw_ || op < BCI_FWD || op > BCI_PREVLETTER) return -1;
    if (op <= BCI_SETLAST) {
        current_changed_ = true;
        return queueAndRun_(new CursorCmd(nextId_(), op, n));
    }
    if (current_.name.empty()) return -1;  // no letter to step from
    int c = firstLetter(current_.name);
    BCI_Cmd* cmd;
    if (op == BCI_NEXTLETTER) {
        c = asInt8(c + 1);
        if (c < 'a') c = 'a';
        cmd = new JumpNameCmd(nextId_(), std::string(1, static_cast<char>(c)), BCI_MATCHNEXT);
    } else if (indx_ == 0 && wrap_) {
        cmd = new CursorCmd(nextId_(), BCI_SETLAST, 1);
    } else if ((c = asInt8(c - 1)) < 'a') {
        cmd = new CursorCmd(nextId_(), BCI_SETFIRST, 1);
    } else {
        cmd = new JumpNameCmd(nextId_(), std::string(1, static_cast<char>(c)), BCI_MATCHPREV);
    }
    current_changed_ = true;
    return queueAndRun_(cmd);
}

int BrowseCacheImpl::jumpChar(char ch) {
    return jumpName(std::string(1, ch));
}

int BrowseCacheImpl::jumpName(const std::string& name) {
    if (status_ == BCI_Pending || !gw_) return -1;
    current_changed_ = true;
    return queueAndRun_(new JumpNameCmd(nextId_(), name, BCI_MATCHNEXT));
}

int BrowseCacheImpl::jumpNum(uint32_t n) {
    if (status_ == BCI_Pending || !gw_) return -1;
    current_changed_ = true;
    return queueAndRun_(new JumpNumCmd(nextId_(), n));
}

int BrowseCacheImpl::play(PlayoutGateway* zone, bool play) {
    if (status_ == BCI_Pending || !gw_ || !zone) return -1;
    playresult_.start();  // outstanding before anything is sent: a fast reply then finds it so
    return queueAndRun_(new PlayCmd(nextId_(), zone, play));
}

// ---- the executor

void BrowseCacheImpl::moveCursor(int op, int n) {
    // 64-bit: a move by any int distance neither overflows nor wraps.
    int64_t i = indx_;
    if (op == BCI_FWD) i += n;
    if (op == BCI_BWD) i -= n;
    if (op == BCI_SETFIRST) i = 0;
    if (op == BCI_SETLAST) i = count_ - 1;
    if (count_ <= 0) {
        i = 0;
    } else if (wrap_) {
        i %= count_;
        if (i < 0) i += count_;
    } else {
        if (i >= count_) i = count_ - 1;
        if (i < 0) i = 0;
    }
    indx_ = static_cast<int>(i);
    status_ = BCI_Pending;
    getcurrentrec_(queuedId_(-1));
}

void BrowseCacheImpl::jumpToName(const std::string& name, int match) {
    RcCmd_SEARCH_CACHE_FIND_ST* find = findST_(name, match, std::string());
    find->setCallback(MakeCallBack(this, &BrowseCacheImpl::ack_SEARCH_CACHE_FIND_ST));
    send_(find, queuedId_(-1));
}

void BrowseCacheImpl::playCurrent(PlayoutGateway* zone, bool play) {
    if (!queued_ || count_ <= 0 || !current_valid_) {
        // Nothing to select: an empty list, or the entry at the cursor could not be fetched.
        status_ = BCI_Ready;
        GWCmdResult none(0, 0, "");
        if (queued_) completeQueued_(queued_->tid, BCI_Error, none);  // the command running this call
        return;
    }
    std::unique_ptr<BCI_Cmd> cmd = std::move(queued_);  // the command running this call
    // The play's request runs while the cursor takes other operations: what this operation has to
    // report goes with the play, and the cursor is ready (or stale) for the next one from here on.
    playresult_.sent(cmd->tid, std::exchange(list_changed_, false));
    current_changed_ = false;
    status_ = std::exchange(invalidated_, false) ? BCI_NeedSynch : BCI_Ready;
    doplay_(zone, cmd->tid, play);
}

void BrowseCacheImpl::doplay_(PlayoutGateway*, int, bool) {}

// ---- requests

RcCmd_SEARCH_CACHE_FIND_ST* BrowseCacheImpl::findST_(const std::string& start, int match,
                                                     const std::string& name) {
    status_ = BCI_Pending;
    return new RcCmd_SEARCH_CACHE_FIND_ST(this, marker_, start, match, name, false);
}

void BrowseCacheImpl::sendFindId_(int tid, uint32_t id) {
    status_ = BCI_Pending;
    auto* find = new RcCmd_SEARCH_CACHE_FIND_ID(marker_, id, this);
    find->setCallback(MakeCallBack(this, &BrowseCacheImpl::ack_SEARCH_CACHE_FIND_ID));
    send_(find, tid);
}

void BrowseCacheImpl::send_(RcCmd* cmd, int tid) {
    cmd->setId(tid);
    gw_->getCmdGateway()->SendPkt(cmd);
}

void BrowseCacheImpl::sendSelectId_(PlayoutGateway* zone, int tid, uint32_t id, bool play) {
    auto* select = new RcCmd_SELECT_ID(zone->GetDest(), id, play, 0, this);
    select->setCallback(MakeCallBack(this, &BrowseCacheImpl::ack_SELECT_ID));
    send_(select, tid);
    GWLogMsg(GWL_Debug, "BrowseCacheImpl :: sent select_id command");
}

// ---- completions

void BrowseCacheImpl::ack_SEARCH_CACHE_FIND_ST(RcCmd_SEARCH_CACHE_FIND_ST* cmd, GWCmdResult& r) {
    if (isOldMarker(r)) return dosynch_(queuedId_(cmd->id()));
    foundAt_(cmd->id(), cmd->position(), false, r);
}

void BrowseCacheImpl::ack_SEARCH_CACHE_FIND_ID(RcCmd_SEARCH_CACHE_FIND_ID* cmd, GWCmdResult& r) {
    if (isOldMarker(r)) return dosynch_(queuedId_(cmd->id()));
    foundAt_(cmd->id(), cmd->position(), true, r);
}

void BrowseCacheImpl::foundAt_(int tid, int position, bool byId, GWCmdResult& r) {
    status_ = BCI_Ready;
    if (r.code != GWCmdResult::OK) return completeQueued_(tid, BCI_Error, r);
    if (position == -1) return completeQueued_(tid, BCI_NotFound, r);
    const int64_t at = static_cast<int64_t>(position) - base_;
    if (byId && (at < 0 || at >= count_)) return completeQueued_(tid, BCI_NotFound, r);
    indx_ = static_cast<int>(at >= count_ ? count_ - 1 : at);
    if (indx_ < 0) indx_ = 0;
    status_ = BCI_Pending;
    getcurrentrec_(tid);
}

void BrowseCacheImpl::ack_SELECT_ID(RcCmd_SELECT_ID* cmd, GWCmdResult& r) {
    playResult_(cmd->id(), BCI_OK, r);
}

// ---- range listing

int BrowseCacheImpl::listRange(int from, int count) {
    if (status_ != BCI_Ready || !gw_ || from < 0 || count <= 0 || from >= count_) return -1;
    if (count > count_ - from) count = count_ - from;  // cannot wrap: from < count_
    auto* sink = new GetCacheGenericList(getRecordKind());
    auto* list = new RcCmd_SEARCH_CACHE_LIST(gw_, this, sink, marker_, fixed_, serverPosition_(from),
                                             static_cast<uint32_t>(count), 0);
    list->setCallback(MakeCallBack(this, &BrowseCacheImpl::ack_LIST_RANGE));
    const int id = nextId_();
    send_(list, id);
    return id;
}

void BrowseCacheImpl::ack_LIST_RANGE(RcCmd_SEARCH_CACHE_LIST* cmd, GWCmdResult& r) {
    if (callback_)
        callback_->BGCB_ack_list_range(static_cast<uint32_t>(cmd->id()), &cmd->sink()->entries(), r);
}
