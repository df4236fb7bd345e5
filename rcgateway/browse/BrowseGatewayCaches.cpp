// BrowseGateway: the browse-cache factories.
#include "BrowseCacheAlbumTracks.h"
#include "BrowseCacheAlbums.h"
#include "BrowseCacheArtGen.h"
#include "BrowseCacheArtMedia.h"
#include "BrowseCacheGenMedia.h"
#include "BrowseCachePL.h"
#include "BrowseCachePresets.h"
#include "BrowseGateway.h"
#include "BrowsePLTracks.h"

namespace {

// Takes the caller's reference on a new cache and gives it its id and listener. The work is done on
// the two bases that hold a cache id: g++ 12 folds identical instantiations of one function for
// classes of different sizes, and then warns that the smaller object is accessed out of bounds.
template <typename Base>
void adoptAs(Base* cache, uint32_t id, BrowseGWCB* listener) {
    ++cache->refct;
    cache->setCacheId(static_cast<int>(id));
    if (listener) cache->setCallback(listener);
}

BrowseCacheImpl* base(BrowseCacheImpl* cache) {
    return cache;
}
CacheBrowseTracks* base(CacheBrowseTracks* cache) {
    return cache;
}

template <typename Cache>
Cache* adopt(Cache* cache, uint32_t id, BrowseGWCB* listener) {
    adoptAs(base(cache), id, listener);
    return cache;
}

}  // namespace

BrowseCacheAlbums* BrowseGateway::createAlbums() {
    return adopt(new BrowseCacheAlbums(gateway_), nextCacheId(), current_);
}

BrowseCachePL* BrowseGateway::createPlaylists() {
    return adopt(new BrowseCachePL(gateway_, true), nextCacheId(), current_);
}

BrowseCachePresets* BrowseGateway::createPresets() {
    return adopt(new BrowseCachePresets(gateway_), nextCacheId(), current_);
}

BrowseCacheArtGen* BrowseGateway::createArtists() {
    return adopt(new BrowseCacheArtGen(gateway_, LT_ARTIST), nextCacheId(), current_);
}

BrowseCacheArtGen* BrowseGateway::createGenres() {
    return adopt(new BrowseCacheArtGen(gateway_, LT_GENRE), nextCacheId(), current_);
}

BrowseCacheArtMedia* BrowseGateway::createArtistMedia(const std::string& artist) {
    return adopt(new BrowseCacheArtMedia(gateway_, artist), nextCacheId(), current_);
}

BrowseCacheGenMedia* BrowseGateway::createGenreMedia(const std::string& genre) {
    return adopt(new BrowseCacheGenMedia(gateway_, genre), nextCacheId(), current_);
}

BrowseCacheAlbumTracks* BrowseGateway::createAlbumTracks(uint32_t albumId, bool showAll,
                                                         const std::string& name, const std::string& artist,
                                                         const std::string& genre, bool fetchInfo) {
    auto* list = adopt(new BrowseCacheAlbumTracks(gateway_, albumId, showAll, name, artist, genre, fetchInfo),
                       nextCacheId(), current_);
    list->refreshMediaIfIncomplete();  // only now: its reply may come before this returns
    return list;
}

BrowsePLTracks* BrowseGateway::createPLTracks(uint32_t playlistId, const std::string& name,
                                              bool deleteWhenEmpty) {
    return adopt(new BrowsePLTracks(playlistId, name, gateway_, deleteWhenEmpty), nextCacheId(), current_);
}

BrowsePLTracks* BrowseGateway::createNewPLTracks(const std::string& name, bool deleteWhenEmpty) {
    return adopt(new BrowsePLTracks(name, gateway_, deleteWhenEmpty), nextCacheId(), current_);
}
