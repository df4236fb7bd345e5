// BrowseGateway: the sub-gateway of a server session for its music library. It lists albums,
// playlists, presets, artists and genres, reads an album's or playlist's tracks, one album and one
// track, deletes and alters albums, tracks, playlists and presets, sets and clears presets, asks for
// free space, switches the server's library notifications on and off, creates the browse caches and
// keeps their registries, and turns TRACKDB, PLAYLISTDB and CACHE updates into cache invalidations and
// listener calls. Every request returns its command id at once; its result reaches every
// registered BrowseGWCB listener later. Created by the Gateway during the start-up exchange when
// browsing is wanted and destroyed with it; it owns only its containers (never listeners or caches).
// Threads: requests run on the caller's thread; result handlers, fan-outs and update handling on the
// connection's receive thread. No lock: the listener set and the registries must not change while a
// fan-out or an update handler walks them (register listeners before sending requests). The one
// flag both threads touch, whether track-database updates are wanted, is atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "GWCmdResult.h"
#include "GatewayBase.h"
#include "TrackDBUpdate.h"

class BrowseCacheAlbumTracks;
class BrowseCacheAlbums;
class BrowseCacheArtGen;
class BrowseCacheArtMedia;
class BrowseCacheGenMedia;
class BrowseCacheImpl;
class BrowseCachePL;
class BrowseCachePresets;
class BrowsePLTracks;
class BrowseGWCB;
class BrowseMatchPlay;
class CompCmd_DO_CACHE_LIST;
class Packet;
class PlayoutGateway;
class RcCmd;
class RcCmdSimpleCB;
class RcCmd_ALTER_ID;
class RcCmd_DELETE_ID;
class RcCmd_PRESET_CLEAR;
class RcCmd_PRESET_SET;
class RcCmd_SEARCH_MEDIA;
class RcCmd_SEARCH_MEDIA_TRACK;
class RcCmd_SEARCH_TRACK;
class RcCmd_STATUS_FREE;
class RcCmd_STATUS_FREE_ID;

class BrowseGateway {
  public:
    // *gateway must outlive this object.
    explicit BrowseGateway(GatewayBase* gateway);
    // Detaches every registered cache, so that a cache released later does not reach this gateway.
    ~BrowseGateway();
    BrowseGateway(const BrowseGateway&) = delete;
    BrowseGateway& operator=(const BrowseGateway&) = delete;

    Gateway* gateway() const { return GatewayOf(gateway_); }

    // Listeners. Each *listener must stay alive while registered.
    // Replaces the current listener (unregistering it) by listener (registered unless null).
    void setCallback(BrowseGWCB* listener);
    bool registerCB(BrowseGWCB* listener);    // false when already registered
    bool unregisterCB(BrowseGWCB* listener);  // false when not registered

    // Cache registries, called by the caches' constructors and destructors.
    void RegisterCacheIter(BrowseCacheImpl* cache);
    bool UnRegisterCacheIter(BrowseCacheImpl* cache);
    void RegisterAlbumTracksIter(BrowseCacheAlbumTracks* list);
    bool UnRegisterAlbumTracksIter(BrowseCacheAlbumTracks* list);
    // The next cache id: 2 for a fresh gateway's first cache, wrapping from 0x7FFFFFFF to 0.
    uint32_t nextCacheId();

    // Cache factories. Each returns a new cache holding one reference for the caller (end it with
    // GW_rctr::Release), with the next cache id and the current listener.
    BrowseCacheAlbums* createAlbums();
    BrowseCachePL* createPlaylists();  // hides the temporary playlists of match-plays
    BrowseCachePresets* createPresets();
    BrowseCacheArtGen* createArtists();
    BrowseCacheArtGen* createGenres();
    BrowseCacheArtMedia* createArtistMedia(const std::string& artist);
    BrowseCacheGenMedia* createGenreMedia(const std::string& genre);
    // The tracks of one album (the values of BrowseCacheAlbumTracks' constructor); asks for the
    // album's details when fetchInfo is set and name, artist or genre is empty.
    BrowseCacheAlbumTracks* createAlbumTracks(uint32_t albumId, bool showAll, const std::string& name,
                                              const std::string& artist, const std::string& genre,
                                              bool fetchInfo);
    // The editable track list of an existing playlist (not loaded yet), or of a new one.
    BrowsePLTracks* createPLTracks(uint32_t playlistId, const std::string& name, bool deleteWhenEmpty);
    BrowsePLTracks* createNewPLTracks(const std::string& name, bool deleteWhenEmpty);

    // Requests; each returns its command id.
    int setTrackDBUpdates(bool on, uint8_t items);  // items: TrackDBItems bits (sent to 01.04+ servers)
    int setCacheUpdates(bool on);
    int statusFree();
    int statusFreeId(uint32_t id);
    int deleteMedia(uint32_t albumId, bool withTracks);
    int deleteTrack(uint32_t trackId);
    int deletePlaylist(uint32_t playlistId);
    int alterMedia(uint32_t albumId, const std::string& name, const std::string& artist,
                   const std::string& genre);
    int alterTrack(uint32_t trackId, const std::string& name, const std::string& artist);
    int alterPlaylist(uint32_t playlistId, const std::string& name);
    int alterPreset(uint32_t presetId, const std::string& name);
    // source: 0 the library, 1 an artist (text), 2 a genre (text), 3 one id.
    int presetSet(uint32_t preset, int source, uint32_t id, const std::string& text, bool withName,
                  const std::string& name);
    int presetClear(uint32_t preset);
    int resetTrackDB();
    int deletetag(int tag);  // no result is reported
    // Whole-list reads: count entries from the 1-based from, matching name (exactly when exact).
    int doCacheListMedia(const std::string& name, bool exact, uint32_t from, uint32_t count);
    int doCacheListPlaylists(const std::string& name, bool exact, uint32_t from, uint32_t count);
    int doCacheListArtists(const std::string& name, bool exact, uint32_t from, uint32_t count);
    int doCacheListGenres(uint32_t from, uint32_t count);
    int doCacheListPresets(uint32_t from, uint32_t count);
    // Tracks of an album or playlist; none asks the server to mark tracks without audio.
    int searchMediaTracks(uint32_t albumId, uint32_t from, uint32_t count, bool none);
    int searchPlaylistTracks(uint32_t playlistId, uint32_t from, uint32_t count, bool none);
    int searchMedia(uint32_t albumId);
    int searchTrack(uint32_t trackId, bool full);
    // Plays every track of an artist or genre on zone (stopping it first when stopFirst): counts
    // them, commits them as the zone's temporary playlist and, when there are any, selects it with
    // play set to stopFirst. category: "ARTIST" or "GENRE". No command id and no listener call;
    // false when zone is null (nothing sent) or the count could not be sent.
    bool matchPlay(PlayoutGateway* zone, const std::string& match, const std::string& category,
                   bool stopFirst);

    // Notification entry, called by CmdGateway: TRACKDB (5), PLAYLISTDB (10) and CACHE (11).
    bool HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
                      intptr_t v6);
    bool HandleTrackDBUpdate(Packet& pkt, int mode, uint32_t mediaid, uint32_t trackid);
    bool HandlePlaylistDBUpdate(Packet& pkt);
    bool HandleCacheUpdate(Packet& pkt, int mode);
    // Invalidates every registered server-side cache whose list type shares a bit with mask.
    void invalidateCaches(int mask);

    // Fills out from a TRACKDB notification's values and its ITEM parameters; always true.
    static bool parseTrackDBUpdateItems(Packet& pkt, int mode, uint32_t mediaid, uint32_t trackid,
                                        TrackDBUpdate& out);

    // Result handlers of the requests (receive thread).
    void ACK_TRACKDB_UPDATES(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ACK_CACHE_UPDATES(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ACK_RESET_TRACKDB(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ACK_STATUS_FREE(RcCmd_STATUS_FREE* cmd, GWCmdResult& r);
    void ACK_STATUS_FREE_ID(RcCmd_STATUS_FREE_ID* cmd, GWCmdResult& r);
    void ACK_DELETE(RcCmd_DELETE_ID* cmd, GWCmdResult& r);
    void ACK_DELETE_PLAYLIST(RcCmd_DELETE_ID* cmd, GWCmdResult& r);
    void ACK_ALTER(RcCmd_ALTER_ID* cmd, GWCmdResult& r);
    void ACK_ALTER_PLAYLIST(RcCmd_ALTER_ID* cmd, GWCmdResult& r);
    void ACK_ALTER_PRESET(RcCmd_ALTER_ID* cmd, GWCmdResult& r);
    void ACK_PRESET_SET(RcCmd_PRESET_SET* cmd, GWCmdResult& r);
    void ACK_PRESET_CLEAR(RcCmd_PRESET_CLEAR* cmd, GWCmdResult& r);
    void ACK_DO_CACHE_LIST(CompCmd_DO_CACHE_LIST* cmd, GWCmdResult& r);
    void ACK_SEARCH_MEDIA_TRACK(RcCmd_SEARCH_MEDIA_TRACK* cmd, GWCmdResult& r);
    void ACK_SEARCH_MEDIA(RcCmd_SEARCH_MEDIA* cmd, GWCmdResult& r);
    void ACK_SEARCH_TRACK(RcCmd_SEARCH_TRACK* cmd, GWCmdResult& r);
    void ACK_MATCH_PLAY(BrowseMatchPlay* mp, GWCmdResult& r);

    bool trackDBUpdatesWanted() const { return doupdate_; }
    const std::set<BrowseGWCB*>& listeners() const { return listeners_; }

  private:
    // Gives cmd the next command id and sends it; returns the id (cmd must not be touched after).
    int send_(RcCmd* cmd, const char* op);
    int doCacheList_(int listType, const std::string& name, bool exact, uint32_t from, uint32_t count);
    int searchTracks_(uint32_t id, const std::string& kind, uint32_t from, uint32_t count, bool none);
    int deleteId_(uint32_t id, const std::string& kind, bool withTracks,
                  void (BrowseGateway::*ack)(RcCmd_DELETE_ID*, GWCmdResult&));
    int alterId_(uint32_t id, const std::string& kind, const std::string& name, const std::string& artist,
                 const std::string& genre, void (BrowseGateway::*ack)(RcCmd_ALTER_ID*, GWCmdResult&));
    // Calls f(listener) on every registered listener, in set order.
    template <typename F>
    void fanOut_(F f) {
        for (BrowseGWCB* l : listeners_) f(l);
    }

    GatewayBase* gateway_;
    std::set<BrowseGWCB*> listeners_;
    BrowseGWCB* current_ = nullptr;
    std::atomic<bool> doupdate_{false};  // set on the caller's thread, read on the receive thread
    std::vector<BrowseCacheImpl*> caches_;
    std::vector<BrowseCacheAlbumTracks*> albumTracks_;
    uint32_t lastCacheId_ = 1;
};
