// BrowseCacheAlbums: the server-side cursor over the server's albums (list type MEDIA, ids from
// 0x6000000). Made by BrowseGateway::createAlbums. Threads and lifetime: as BrowseCacheImpl.
#pragma once

#include "BrowseCacheAPL.h"

class BrowseCacheAlbums : public BrowseCacheAPL {
  public:
    explicit BrowseCacheAlbums(GatewayBase* gw) : BrowseCacheAPL(gw) {}

    int getListType() override { return LT_MEDIA; }
    uint32_t getIdBase() override { return 0x6000000; }
};
