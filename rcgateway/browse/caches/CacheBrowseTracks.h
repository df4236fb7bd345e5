// CacheBrowseTracks: the base of the client-side track lists (an album's tracks, a playlist's
// tracks). The subclass loads the whole list once; this class moves a cursor over the loaded
// vector (getList_), answers queries from it and plays an entry on a playout zone. Moves, jumps and
// queries answer at once and report no completion (they return 0, not a command id).
// Lifetime: reference counted; made by BrowseGateway's factories; every request it sends holds a
// reference on it. Threads: moves, jumps and queries (with their BGCB_current_changed) run on the
// caller's thread; replies on the receive thread. No lock but the play result's: a play's reply
// completes it while the caller moves on; the caller serialises its other calls with the events
// the connection delivers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BrowseCacheIter.h"
#include "BrowsePlayResult.h"
#include "GatewayBase.h"

class RcCmd_SELECT_ID;

class CacheBrowseTracks : public BrowseCacheIter {
  public:
    // muid: the album's or playlist's id; renumber: entries report their position + 1 as number.
    // *gw must outlive the list unless the gateway detaches it.
    CacheBrowseTracks(uint32_t muid, const std::string& name, GatewayBase* gw, bool renumber);

    // BrowseCacheIter. Each answers -1 unless getState() is BCI_Ready.
    void setCallback(BrowseGWCB* listener) override { callback_ = listener; }
    int fwd() override { return cursor(BCI_FWD, 1); }
    int bwd() override { return cursor(BCI_BWD, 1); }
    int setFirst() override { return cursor(BCI_SETFIRST, 1); }
    int setLast() override { return cursor(BCI_SETLAST, 1); }
    // A move forwards from the last entry (backwards from the first) goes one past the end, which
    // wraps with wrap set and clamps without; any other move clamps.
    int cursor(int op, int n) override;
    int setWrap(int wrap) override;  // any value; non-zero wraps
    int getWrap() override { return wrap_; }
    int getCurrent(BrowseItem& out) override;
    int isFirst(bool& out) override;
    int isLast(bool& out) override;
    int getCount(int& out) override;
    int getIndex(int& out) override;
    int jumpChar(char) override { return -1; }
    // The first entry whose number is at least n, or the last entry.
    int jumpNum(uint32_t n) override;
    // Switches random play off on *zone and selects the current entry; zone must not be null.
    int play(PlayoutGateway* zone, bool play) override;
    int getLastResult(GWCmdResult& out) override;
    int getCacheId() override { return cacheid_; }

    // Copies count entries from position from (0-based) into out, numbered idx = position + 1
    // (and num too when renumbering); -1 when the list is empty or from is past its end.
    virtual int copyRange(uint32_t from, uint32_t count, std::vector<BrowseItem>& out);
    // The vector the cursor moves over.
    virtual std::vector<BrowseItem>* getList_() = 0;

    void setCacheId(int id) { cacheid_ = id; }
    // Called by a BrowseGateway being destroyed: the list forgets its gateway and sends nothing more.
    void detachGateway() { gw_ = nullptr; }
    Gateway* gateway() const { return GatewayOf(gw_); }
    uint32_t listId() const { return muid; }
    const std::string& name() const { return name_; }

    void ack_SELECT_ID(RcCmd_SELECT_ID* cmd, GWCmdResult& r);

  protected:
    // Brings indx_ into the list: modulo its size with wrap set, clamped without.
    void fixindex_();
    void notifyListChanged_();
    void notifyCurrentChanged_();
    void sendSelectId_(PlayoutGateway* zone, int tid, uint32_t id, uint32_t num, bool play);
    int size_() { return static_cast<int>(getList_()->size()); }
    bool ready_() { return getState() == BCI_Ready; }

    GatewayBase* gw_;                 // the server connection; null once detached
    BrowseGWCB* callback_ = nullptr;  // the listener; null when none
    int indx_ = 0;                    // the cursor position, 0-based
    BrowsePlayResult playresult_;     // the last play's result
    std::string name_;                // the album's or playlist's name
    uint32_t muid;                    // the album's or playlist's id
    int cacheid_ = 0;                 // set by the factory
    bool renumber_;                   // report positions as entry numbers
    int wrap_ = 0;                    // moves wrap around the ends
};
