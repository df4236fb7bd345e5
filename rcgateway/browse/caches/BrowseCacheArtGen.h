// BrowseCacheArtGen: the server-side cursor over the server's artists or genres (list type ARTIST
// or GENRE). It synchronises by re-finding the current entry's exact name, jumps by position, and
// plays an entry by committing its tracks as the zone's temporary playlist (BrowseMatchPlay) and
// selecting that. Made by BrowseGateway::createArtists and createGenres.
// Threads and lifetime: as BrowseCacheImpl.
#pragma once

#include "BrowseCacheImpl.h"

class BrowseMatchPlay;

class BrowseCacheArtGen : public BrowseCacheImpl {
  public:
    // type: LT_ARTIST or LT_GENRE.
    BrowseCacheArtGen(GatewayBase* gw, int type) : BrowseCacheImpl(gw, false), type_(type) {}

    int getListType() override { return type_; }
    void dosynch_(int tid) override;
    // A jump to position n; one at or past the end completes at once with BCI_Error.
    void jumpToNum(uint32_t n) override;
    void doplay_(PlayoutGateway* zone, int tid, bool play) override;

    void ack_BrowseMatchPlay(BrowseMatchPlay* bmp, GWCmdResult& r);

  private:
    int type_;  // LT_ARTIST or LT_GENRE
};
