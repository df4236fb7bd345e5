// BrowseCacheImpl: the base of the server-side browse cursors. It keeps only the current entry; the
// list lives in a search cache on the server, addressed by a marker, and every move asks the server
// for the entry at the new position. It holds one queued operation (BCI_Cmd) while it first has to
// synchronise with the server's cache, repeats a synchronisation on an outdated marker, and reports
// completions to its listener. The list kinds (BrowseCacheAPL, BrowseCacheArtGen,
// BrowseCacheAGMedia) give the list type, the synchronisation, the jump by number and the play.
// Lifetime: reference counted; made only by BrowseGateway's factories; every request it sends holds
// a reference on it. Registered with its gateway's BrowseGateway for CACHE and PLAYLISTDB updates.
// Threads: operations on the caller's thread, replies and most completions on the receive thread;
// status_ guards against overlapping operations (one caller thread drives a cache). A play's or a
// delete's request runs while the cursor takes other operations: their completions touch none of
// the cursor's state, and the play's result is kept under its own lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "BCI_Cmd.h"
#include "BrowseCacheIter.h"
#include "BrowseCacheQ.h"
#include "BrowsePlayResult.h"
#include "GWCmdResult.h"
#include "GatewayBase.h"

class BrowseGWCB;
class CompCmd_SEARCH_CACHE_SYNCH;
class RcCmd_SEARCH_CACHE_FIND_ID;
class RcCmd_SEARCH_CACHE_FIND_ST;
class RcCmd_SEARCH_CACHE_LIST;
class RcCmd;
class RcCmd_SELECT_ID;

// The server's error number for a search-cache marker it no longer holds.
constexpr int RCERR_OldMarker = 22;

// Whether r is the server's answer that the marker is no longer held.
inline bool isOldMarker(const GWCmdResult& r) {
    return r.code == GWCmdResult::ERROR && r.num == RCERR_OldMarker;
}

class BrowseCacheImpl : public BrowseCacheIter, public BrowseCacheQ {
  public:
    // REQUIRES: gw has a BrowseGateway, which this cache is registered with until it is
    // destroyed or the gateway detaches it. fixed adds "FIXED" to the list requests.
    BrowseCacheImpl(GatewayBase* gw, bool fixed);
    ~BrowseCacheImpl() override;

    // BrowseCacheIter. Operations that start work return their command id, or -1 when the cursor
    // is busy (BCI_Pending) or its gateway is gone. Queries return 0 with the answer written, -1
    // when busy, or, while the cursor needs a synchronisation, the id of the one they start.
    void setCallback(BrowseGWCB* listener) override { callback_ = listener; }
    int getState() override { return status_; }
    int fwd() override { return cursor(BCI_FWD, 1); }
    int bwd() override { return cursor(BCI_BWD, 1); }
    int setFirst() override { return cursor(BCI_SETFIRST, 1); }
    int setLast() override { return cursor(BCI_SETLAST, 1); }
    int cursor(int op, int n) override;
    int setWrap(int wrap) override;
    int getWrap() override { return wrap_; }
    int getCurrent(BrowseItem& out) override;
    int isFirst(bool& out) override;
    int isLast(bool& out) override;
    int getCount(int& out) override;
    int getIndex(int& out) override;
    int jumpChar(char ch) override;
    int jumpName(const std::string& name) override;
    int jumpNum(uint32_t n) override;
    // zone must not be null and must outlive the play.
    int play(PlayoutGateway* zone, bool play) override;
    int getLastResult(GWCmdResult& out) override;
    int resynch() override;
    int getCacheId() override { return cacheid_; }
    void Invalidate() override;

    // BrowseCacheQ.
    void moveCursor(int op, int n) override;
    void jumpToName(const std::string& name, int match) override;
    void playCurrent(PlayoutGateway* zone, bool play) override;

    // The record kind the list sink reads entries as; the list type by default.
    virtual int getRecordKind() { return getListType(); }
    // Starts a synchronisation with the server's cache under tid.
    virtual void dosynch_(int tid) = 0;
    // Plays the current entry; entered only from playCurrent, with the cursor BCI_Ready.
    virtual void doplay_(PlayoutGateway* zone, int tid, bool play);
    // The synchronisation's completion.
    virtual void ack_SEARCH_CACHE_SYNCH(CompCmd_SEARCH_CACHE_SYNCH* cmd, GWCmdResult& r);

    // Lists count entries from position from (0-based) into BGCB_ack_list_range; -1 unless the
    // cursor is BCI_Ready and 0 <= from < the count and count > 0. Clamped to the list's end.
    int listRange(int from, int count);

    // Called by the factory: the cache's id in its listener calls.
    void setCacheId(int id) { cacheid_ = id; }
    // Called by a BrowseGateway being destroyed: the cache forgets its gateway and sends nothing more.
    void detachGateway() { gw_ = nullptr; }
    Gateway* gateway() const { return GatewayOf(gw_); }

    // Completions (receive thread).
    void ack_SEARCH_CACHE_LIST(RcCmd_SEARCH_CACHE_LIST* cmd, GWCmdResult& r);
    void ack_SEARCH_CACHE_FIND_ST(RcCmd_SEARCH_CACHE_FIND_ST* cmd, GWCmdResult& r);
    void ack_SEARCH_CACHE_FIND_ID(RcCmd_SEARCH_CACHE_FIND_ID* cmd, GWCmdResult& r);
    void ack_SELECT_ID(RcCmd_SELECT_ID* cmd, GWCmdResult& r);
    void ack_LIST_RANGE(RcCmd_SEARCH_CACHE_LIST* cmd, GWCmdResult& r);

  protected:
    // Makes cmd the queued command (a command queued before is discarded), runs it and returns
    // its id.
    int queueAndRun_(BCI_Cmd* cmd);
    // Runs the queued command: after a synchronisation when one is needed, else now.
    void execQueued_();
    // 0 when BCI_Ready; -1 when BCI_Pending; otherwise starts a synchronisation and returns its id.
    int checkReady_();
    // Fetches the entry at indx_ under tid (or completes at once on an empty list).
    void getcurrentrec_(int tid);
    void reload_after_SYNCH(GWCmdResult& r, int tid);
    // Takes the marker, range and position a successful synchronisation found.
    void takeSynch_(const CompCmd_SEARCH_CACHE_SYNCH& cmd);
    // Sends the synchronising composite for the list kind's dosynch_.
    void sendSynch_(int tid, const std::string& listName, int mode, const std::string& text,
                    const std::string& name);
    // A SEARCH CACHE FIND ST from marker_ (a jump by name, or the playlists' temporary-list find),
    // not yet sent; the cursor is BCI_Pending from here on.
    RcCmd_SEARCH_CACHE_FIND_ST* findST_(const std::string& start, int match, const std::string& name);
    void sendFindId_(int tid, uint32_t id);
    // Gives cmd the id tid and sends it; from here on cmd belongs to the dispatcher.
    void send_(RcCmd* cmd, int tid);
    void sendSelectId_(PlayoutGateway* zone, int tid, uint32_t id, bool play);
    // The completion of a play whose request was sent: its result, then its report.
    void playResult_(int tid, int result, GWCmdResult& r);
    // The completion of the cursor's operation: applies an invalidation and reports, with the list
    // or current-entry change the operation made.
    void docallback_(int tid, int op, int result, GWCmdResult& r);
    // Reports a completion that is not the cursor's operation (a play sent, a delete), which may
    // come while another operation runs: touches none of the cursor's state.
    void report_(int tid, int op, int result, GWCmdResult& r, bool listChanged);
    // Takes the queued command off the queue and completes it with outcome; with nothing queued,
    // completes a BCI_RESYNCH under tid. A play that ends here, before its request, fails.
    void completeQueued_(int tid, int outcome, GWCmdResult& r);
    // The queued command's id, or fallback when nothing is queued.
    int queuedId_(int fallback) const { return queued_ ? queued_->tid : fallback; }
    // The find's outcome, shared by the finds by name and by id.
    void foundAt_(int tid, int position, bool byId, GWCmdResult& r);
    // The server's position of the entry at offset from the first: computed in 64 bits, then kept
    // within the 32-bit positions the server writes.
    uint32_t serverPosition_(int64_t offset) const;
    // position - base_, or -1 when that is no int.
    int offsetOf_(int64_t position) const;
    int nextId_();

    std::unique_ptr<BCI_Cmd> queued_;         // the queued operation; null when none
    GatewayBase* gw_;                         // the server connection; null once detached
    bool fixed_;                              // add "FIXED" to the list requests
    BrowseGWCB* callback_ = nullptr;          // the listener; null when none
    std::string marker_;                      // the server's search-cache handle
    int count_ = 0;                           // entries in the server's cache (its range)
    int base_ = 0;                            // the server's position of the first entry
    int indx_ = 0;                            // the cursor position, 0-based
    std::atomic<int> status_{BCI_NeedSynch};  // a BCIState; read from any thread
    bool invalidated_ = false;                // an invalidation arrived while BCI_Pending
    int cacheid_ = 0;                         // set by the factory
    bool current_changed_ = false;            // the next completion reports a move
    bool list_changed_ = false;               // the next completion reports a (re)synchronisation
    BrowsePlayResult playresult_;             // the last play's result
    BrowseItem current_;                      // the current entry
    bool current_valid_ = false;              // current_ is the entry at indx_ (the last fetch succeeded)
    int wrap_ = 0;                            // moves wrap around
};
