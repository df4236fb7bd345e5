// BrowseCacheAPL: the server-side cursors whose entries have ids: the albums, the playlists and the
// presets. It synchronises by re-finding the current entry's id, jumps by an id relative to the
// list's id base, plays the current entry with SELECT ID and deletes an entry on the server.
// Threads and lifetime: as BrowseCacheImpl; the delete's result is kept under its own lock, as it
// completes on the receive thread while the caller polls it.
#pragma once

#include <cstdint>

#include "BrowseCacheImpl.h"
#include "BrowseDeleteResult.h"

class RcCmd;
class RcCmd_DELETE_ID;

class BrowseCacheAPL : public BrowseCacheImpl {
  public:
    explicit BrowseCacheAPL(GatewayBase* gw) : BrowseCacheImpl(gw, false) {}

    // The id of the list's first possible entry.
    virtual uint32_t getIdBase() = 0;
    virtual uint32_t getCurrentId() { return current_.id; }

    // Deletes the album or playlist with id (and its tracks) on the server; -1 unless BCI_Ready.
    // The cursor keeps the entry until the server's CACHE update invalidates the list.
    int deleteItem(uint32_t id) override;
    // 0 while the last delete is outstanding, 1 once its result is held (copied to out), 2 none.
    int delete_result(GWCmdResult& out) override;

    void dosynch_(int tid) override;
    void jumpToNum(uint32_t n) override;
    void doplay_(PlayoutGateway* zone, int tid, bool play) override;

    void APL_ack_delete(RcCmd_DELETE_ID* cmd, GWCmdResult& r);

  protected:
    // Gives cmd a new id, records it as the pending delete and sends it; returns the id.
    int sendDelete_(RcCmd* cmd);
    // The completion shared by the deletes; who names the caller in the log line.
    void deleteDone_(int tid, GWCmdResult& r, const char* who);

    BrowseDeleteResult deletes_;  // the last delete: its id, status and result
};
