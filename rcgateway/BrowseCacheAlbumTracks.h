// BrowseCacheAlbumTracks: the client-side list of one album's tracks. Only its registration is
// here: it registers with its gateway's BrowseGateway on construction, so that track-database
// updates reach it through TrackDBUpdate, and unregisters on destruction. Loading, the cursor,
// deleting and following updates come with the cache classes; until then they stay abstract.
// Threads: as BrowseCacheIter.
#pragma once

#include "BrowseCacheIter.h"
#include "TrackDBUpdate.h"

class Gateway;

class BrowseCacheAlbumTracks : public BrowseCacheIter {
  public:
    // REQUIRES: gw has a BrowseGateway, which this list is registered with until it is
    // destroyed or the gateway detaches it.
    explicit BrowseCacheAlbumTracks(Gateway* gw);
    ~BrowseCacheAlbumTracks() override;

    // A track-database update of the server, from BrowseGateway::HandleTrackDBUpdate.
    virtual void TrackDBUpdate(const struct TrackDBUpdate& u) = 0;

    // Called by a BrowseGateway being destroyed: the list forgets its gateway and sends nothing more.
    void detachGateway() { gw_ = nullptr; }
    Gateway* gateway() const { return gw_; }

  protected:
    Gateway* gw_;  // the server connection; null once detached
};
