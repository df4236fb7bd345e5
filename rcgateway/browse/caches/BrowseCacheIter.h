// BrowseCacheIter: the interface of every browse cache, a cursor over one list of a server's
// music library (server-side cursors and client-side track lists implement it). Caches are
// reference counted through their virtual GW_rctr base and made only by BrowseGateway's factories.
// Operations that start work return a command id (-1 when they cannot start); queries return 0
// when they wrote their answer. Server-side cursors: BrowseCacheImpl and its list kinds;
// client-side track lists: CacheBrowseTracks (BrowseCacheAlbumTracks, BrowsePLTracks).
// Requests run on the caller's thread, completions on the connection's receive thread; no lock.
#pragma once

#include <cstdint>
#include <string>

#include "BrowseItem.h"
#include "GWCmdResult.h"
#include "GW_rctr.h"

class BrowseGWCB;
class PlayoutGateway;

class BrowseCacheIter : public virtual GW_rctr {
  public:
    virtual void setCallback(BrowseGWCB* listener) = 0;
    virtual int getState() = 0;  // a BCIState
    virtual int fwd() = 0;
    virtual int bwd() = 0;
    virtual int setFirst() = 0;
    virtual int setLast() = 0;
    virtual int cursor(int op, int n) = 0;
    virtual int setWrap(int wrap) = 0;
    virtual int getWrap() = 0;
    virtual int getCurrent(BrowseItem& out) = 0;
    virtual int isFirst(bool& out) = 0;
    virtual int isLast(bool& out) = 0;
    virtual int getCount(int& out) = 0;
    virtual int getIndex(int& out) = 0;
    virtual int jumpChar(char /*ch*/) { return -1; }
    virtual int jumpName(const std::string& /*name*/) { return -1; }
    virtual int jumpNum(uint32_t /*n*/) { return -1; }
    virtual int play(PlayoutGateway* /*zone*/, bool /*play*/) { return -1; }
    // 0 while a play is outstanding, 1 once its result is held (copied to out), 2 when there is none.
    virtual int getLastResult(GWCmdResult& /*out*/) { return 2; }
    virtual int deleteItem(uint32_t /*id*/) { return -1; }
    virtual int delete_result(GWCmdResult& /*out*/) { return 2; }
    virtual int resynch() = 0;
    virtual int getListType() = 0;  // a ListType value
    virtual int getCacheId() = 0;
    // The server's list changed: the cache must synchronise again before it answers.
    virtual void Invalidate() = 0;
};
