// BrowseCacheArtMedia: the server-side cursor over the albums of one artist (list type
// ARTISTMEDIA). Made by BrowseGateway::createArtistMedia. Threads and lifetime: as BrowseCacheImpl.
#pragma once

#include "BrowseCacheAGMedia.h"

class BrowseCacheArtMedia : public BrowseCacheAGMedia {
  public:
    BrowseCacheArtMedia(GatewayBase* gw, const std::string& artist) : BrowseCacheAGMedia(gw, artist) {}
    int getListType() override { return LT_ARTISTMEDIA; }
};
