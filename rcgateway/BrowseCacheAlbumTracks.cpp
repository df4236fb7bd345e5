/*
 * Registers each album-track list with its gateway's BrowseGateway when it is built, and removes
 * it when destroyed unless the gateway has already detached it; the constructor needs a live
 * gateway with a BrowseGateway.
 */
#include "BrowseCacheAlbumTracks.h"

#include "BrowseGateway.h"
#include "GWLog.h"
#include "Gateway.h"

BrowseCacheAlbumTracks::BrowseCacheAlbumTracks(Gateway* gw) : gw_(gw) {
    gw_->getBrowseGateway()->RegisterAlbumTracksIter(this);
    GWLogMsg(GWL_Debug, "BrowseCacheAlbumTracks ctor %p", static_cast<void*>(this));
}

BrowseCacheAlbumTracks::~BrowseCacheAlbumTracks() {
    GWLogMsg(GWL_Debug, "BrowseCacheAlbumTracks dtor %p", static_cast<void*>(this));
    if (!gw_) return;  // the gateway went first and detached this list
    if (!gw_->getBrowseGateway()->UnRegisterAlbumTracksIter(this))
        GWLogMsg(GWL_Warn, "BrowseCacheAlbumTracks %p dtor -  UnRegisterAlbumTracksIter failed",
                 static_cast<void*>(this));
}
