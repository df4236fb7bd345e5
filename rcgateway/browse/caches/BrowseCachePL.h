// BrowseCachePL: the server-side cursor over the server's playlists (list type PLAYLIST, ids from
// 0x5000000). With tmpplhack set it hides the temporary playlists that match-plays make (their
// names begin with four bytes 0xFF and sort last) by ending its range before the first of them.
// Made by BrowseGateway::createPlaylists (tmpplhack set). Threads and lifetime: as BrowseCacheImpl.
#pragma once

#include "BrowseCacheAPL.h"

class BrowseCachePL : public BrowseCacheAPL {
  public:
    BrowseCachePL(GatewayBase* gw, bool tmpplhack) : BrowseCacheAPL(gw), tmpplhack(tmpplhack) {}

    int getListType() override { return LT_PLAYLIST; }
    uint32_t getIdBase() override { return 0x5000000; }

    void ack_SEARCH_CACHE_SYNCH(CompCmd_SEARCH_CACHE_SYNCH* cmd, GWCmdResult& r) override;
    void ack_SEARCH_CACHE_FIND_ST_tmpplhack(RcCmd_SEARCH_CACHE_FIND_ST* cmd, GWCmdResult& r);

  private:
    bool tmpplhack;  // hide the temporary playlists
};
