// BrowseCacheGenMedia: the server-side cursor over the albums of one genre (list type GENREMEDIA).
// Made by BrowseGateway::createGenreMedia. Threads and lifetime: as BrowseCacheImpl.
#pragma once

#include "BrowseCacheAGMedia.h"

class BrowseCacheGenMedia : public BrowseCacheAGMedia {
  public:
    BrowseCacheGenMedia(GatewayBase* gw, const std::string& genre) : BrowseCacheAGMedia(gw, genre) {}
    int getListType() override { return LT_GENREMEDIA; }
};
