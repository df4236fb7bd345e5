// BrowseCacheImpl: the base of the server-side browse cursors, which keep only their current entry
// and ask the server's search cache for every move. Only its registration is here: it registers
// with its gateway's BrowseGateway on construction, so that CACHE and PLAYLISTDB updates
// invalidate it, and unregisters on destruction. The cursor itself (state machine,
// synchronisation, moves, jumps, play, range listing) comes with the cache classes; until then
// every cursor operation stays abstract.
// Threads: as BrowseCacheIter.
#pragma once

#include "BrowseCacheIter.h"

class Gateway;

class BrowseCacheImpl : public BrowseCacheIter {
  public:
    // REQUIRES: gw has a BrowseGateway, which this cache is registered with until it is
    // destroyed or the gateway detaches it.
    BrowseCacheImpl(Gateway* gw, bool fixed);
    ~BrowseCacheImpl() override;

    // Called by a BrowseGateway being destroyed: the cache forgets its gateway and sends nothing more.
    void detachGateway() { gw_ = nullptr; }
    Gateway* gateway() const { return gw_; }

  protected:
    Gateway* gw_;  // the server connection; null once detached
    bool fixed_;   // add "FIXED" to the list requests
};
