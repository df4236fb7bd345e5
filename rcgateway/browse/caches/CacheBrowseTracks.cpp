/*
 * Supplies the client-side cursor over the list that getList_ returns, and plays the current entry
 * by sending SELECT ID with the list's muid and the entry's num. Moves, jumps and reads return -1
 * unless ready_() is true. Moves and jumps notify the listener through BGCB_current_changed. play
 * records its outcome in playresult_, which getLastResult reads.
 */
#include "CacheBrowseTracks.h"

#include <cstdint>

#include "BrowseGWCB.h"
#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "PlayoutGateway.h"
#include "RcCmd_SELECT_ID.h"

CacheBrowseTracks::CacheBrowseTracks(uint32_t muid, const std::string& name, GatewayBase* gw, bool renumber)
    : gw_(gw), name_(name), muid(muid), renumber_(renumber) {}

int CacheBrowseTracks::cursor(int op, int n) {
    if (!ready_()) return -1;
    const GW_refct hold(this);  // the listener may let go when notified
    const int64_t size = size_();
    int64_t i = indx_;  // 64-bit: a move by any int distance cannot overflow
    if (op == BCI_FWD) {
        // A forward move from the last entry goes one past the end; any other forward move is
        // clamped to the last entry. With size 5 and indx_ 2, a move by 10 stops at 4.
        if (i == size - 1) {
            i = size;  // one past the end
        } else {
            i += n;
            if (i > size - 1) i = size - 1;
        }
    } else if (op == BCI_BWD) {
        // A backward move from the first entry goes one before the start; any other backward move
        // stops at 0.
        if (i == 0) {
            i = -1;  // one before the start
        } else {
            i -= n;
            if (i < 0) i = 0;
        }
    } else if (op == BCI_SETFIRST) {
        i = 0;
    } else if (op == BCI_SETLAST) {
        i = size - 1;
    } else {
        return -1;
    }
    if (wrap_ && size > 0) {
        // With size 5, an index of 5 wraps to 0, and -1 stays -1 under % and is then shifted to 4.
        i %= size;  // in 64 bits, then fixindex_ has nothing left to do
        if (i < 0) i += size;
    }
    // The index is limited to -1..size before it is narrowed back to int, and fixindex_ then
    // brings it within the list.
    indx_ = static_cast<int>(i < -1 ? -1 : i > size ? size : i);
    fixindex_();
    notifyCurrentChanged_();
    return 0;
}

// With wrapping, an empty list gives 0 and any other index is taken modulo size. Without wrapping,
// the index is clamped to 0..size-1, and an empty list gives -1, which is then raised to 0.
void CacheBrowseTracks::fixindex_() {
    const int size = size_();
    if (wrap_) {
        if (size == 0) {
            indx_ = 0;
        } else {
            indx_ %= size;
            if (indx_ < 0) indx_ += size;
        }
        return;
    }
    if (indx_ >= size) indx_ = size - 1;
    if (indx_ < 0) indx_ = 0;
}

int CacheBrowseTracks::setWrap(int wrap) {
    wrap_ = wrap;
    return 0;
}

int CacheBrowseTracks::getCurrent(BrowseItem& out) {
    if (!ready_() || indx_ < 0 || indx_ >= size_()) return -1;
    out = (*getList_())[indx_];
    // renumber_ lists report the entry's position, not its stored number.
    if (renumber_) out.num = static_cast<uint32_t>(indx_ + 1);
    return 0;
}

int CacheBrowseTracks::isFirst(bool& out) {
    if (!ready_()) return -1;
    // An empty list is neither first nor last.
    out = size_() != 0 && indx_ == 0;
    return 0;
}

int CacheBrowseTracks::isLast(bool& out) {
    if (!ready_()) return -1;
    out = size_() != 0 && indx_ == size_() - 1;
    return 0;
}

int CacheBrowseTracks::getCount(int& out) {
    if (!ready_()) return -1;
    out = size_();
    return 0;
}

int CacheBrowseTracks::getIndex(int& out) {
    if (!ready_()) return -1;
    out = indx_;
    return 0;
}

int CacheBrowseTracks::jumpNum(uint32_t n) {
    if (!ready_() || size_() == 0) return -1;
    const GW_refct hold(this);  // the listener may let go when notified
    const std::vector<BrowseItem>& list = *getList_();
    size_t i = 0;
    while (i + 1 < list.size() && list[i].num < n) ++i;
    indx_ = static_cast<int>(i);
    notifyCurrentChanged_();
    return 0;
}

int CacheBrowseTracks::play(PlayoutGateway* zone, bool play) {
    if (!ready_() || !gw_ || !zone || indx_ < 0 || indx_ >= size_()) return -1;
    // Random play is turned off before the selection is sent.
    zone->play_random(false);  // its result goes to the zone's listener
    const int id = gw_->getCmdGateway()->nextCmdId();
    playresult_.start();  // outstanding before the send: a fast reply then finds it so
    // The entry's num is sent as the position within muid.
    sendSelectId_(zone, id, muid, (*getList_())[indx_].num, play);
    return id;
}

void CacheBrowseTracks::sendSelectId_(PlayoutGateway* zone, int tid, uint32_t id, uint32_t num, bool play) {
    auto* select = new RcCmd_SELECT_ID(zone->GetDest(), id, play, static_cast<int>(num), this);
    select->setCallback(MakeCallBack(this, &CacheBrowseTracks::ack_SELECT_ID));
    select->setId(tid);
    gw_->getCmdGateway()->SendPkt(select);
    GWLogMsg(GWL_Debug, "CacheBrowseTracks :: sent select_id command");
}

void CacheBrowseTracks::ack_SELECT_ID(RcCmd_SELECT_ID* cmd, GWCmdResult& r) {
    playresult_.finish(cmd->id(), r);
    if (callback_) callback_->BGCB_ack_iter(cmd->id(), BCI_PLAY, BCI_OK, r);
}

int CacheBrowseTracks::getLastResult(GWCmdResult& out) {
    return playresult_.get(out);
}

int CacheBrowseTracks::copyRange(uint32_t from, uint32_t count, std::vector<BrowseItem>& out) {
    if (!ready_()) return -1;
    const std::vector<BrowseItem>& list = *getList_();
    const uint32_t size = static_cast<uint32_t>(list.size());
    if (size == 0 || from >= size) return -1;
    if (count > size - from) count = size - from;  // cannot wrap: from < size
    out.clear();
    for (uint32_t i = from; i < from + count; ++i) {
        out.push_back(list[i]);
        // idx, and num for renumber_ lists, are the entry's 1-based position in the whole list,
        // not in the range copied.
        out.back().idx = i + 1;
        if (renumber_) out.back().num = i + 1;
    }
    return 0;
}

void CacheBrowseTracks::notifyListChanged_() {
    if (callback_) callback_->BGCB_list_changed(static_cast<uint32_t>(getCacheId()));
}

void CacheBrowseTracks::notifyCurrentChanged_() {
    if (callback_) callback_->BGCB_current_changed(static_cast<uint32_t>(getCacheId()));
}
