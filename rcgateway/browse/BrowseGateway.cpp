/*
 * Sends the music-library requests of one server session, hands each reply's results to BrowseGWCB
 * listeners, and routes TRACKDB, PLAYLISTDB and CACHE notifications to the album-track lists and
 * server-side caches registered with it. A request builds a command, sets an ACK_ member as its
 * callback, gets its id from the CmdGateway and passes ownership on; that id is returned to the
 * caller and read back for the listener call. Caches and lists register themselves; any still
 * registered when this gateway dies are detached. Track-database notifications are acted on only
 * while the last setTrackDBUpdates call asked for them.
 */
#include "BrowseGateway.h"

#include <algorithm>

#include "BrowseCacheAlbumTracks.h"
#include "BrowseCacheImpl.h"
#include "BrowseGWCB.h"
#include "BrowseMatchPlay.h"
#include "CmdGateway.h"
#include "CompCmd_DO_CACHE_LIST.h"
#include "GWLog.h"
#include "GW_rctr.h"
#include "GatewayBase.h"
#include "GetCacheGenericList.h"
#include "Packet.h"
#include "ParamHelpers.h"
#include "PlayoutGateway.h"
#include "RcCmdSimpleCB.h"
#include "RcCmd_ALTER_ID.h"
#include "RcCmd_DELETE_ID.h"
#include "RcCmd_PRESET_CLEAR.h"
#include "RcCmd_PRESET_SET.h"
#include "RcCmd_SEARCH_MEDIA.h"
#include "RcCmd_SEARCH_MEDIA_TRACK.h"
#include "RcCmd_SEARCH_TRACK.h"
#include "RcCmd_STATUS_FREE.h"
#include "RcCmd_STATUS_FREE_ID.h"
#include "RcKeywords.h"
#include "RcVersion.h"

using namespace RcKeywords;

namespace {

// Removes the first entry equal to item; false when there is none.
template <typename T>
bool removeFirst(std::vector<T*>& v, T* item) {
    // Only the first match is erased, so a pointer registered twice stays registered once.
    auto it = std::find(v.begin(), v.end(), item);
    if (it == v.end()) return false;
    v.erase(it);
    return true;
}

// Calls f on each entry of a snapshot of v that is still registered when its turn comes: a
// listener may release a cache from inside its callback, and the cache then unregisters itself.
// A reference is held around each call, so the cache outlives a release from inside it.
template <typename T, typename F>
void forEachRegistered(const std::vector<T*>& v, F f) {
    // The loop runs over a copy because a callback may erase from v, which would invalidate
    // iterators into v; the lookup in v then skips an entry an earlier callback already
    // unregistered.
    const std::vector<T*> snapshot = v;
    for (T* item : snapshot) {
        if (std::find(v.begin(), v.end(), item) == v.end()) continue;
        GW_refct hold(item);
        f(item);
    }
}

}  // namespace

BrowseGateway::BrowseGateway(GatewayBase* gateway) : gateway_(gateway) {}

BrowseGateway::~BrowseGateway() {
    // A cache or list that outlives the gateway would otherwise call back into it from its own
    // destructor to unregister; detached ones see a null gateway and skip that step.
    for (BrowseCacheImpl* c : caches_) c->detachGateway();
    for (BrowseCacheAlbumTracks* l : albumTracks_) l->detachGateway();
}

// ---- listeners and registries

void BrowseGateway::setCallback(BrowseGWCB* listener) {
    // Only the listener set through setCallback is replaced; listeners added with registerCB stay.
    // Null just removes the current one, and an old one also added with registerCB is removed as
    // well.
    if (current_) unregisterCB(current_);
    current_ = listener;
    if (listener) registerCB(listener);
}

bool BrowseGateway::registerCB(BrowseGWCB* listener) {
    // insert reports whether the listener was new: registering the same listener twice returns
    // false and changes nothing.
    return listeners_.insert(listener).second;
}

bool BrowseGateway::unregisterCB(BrowseGWCB* listener) {
    return listeners_.erase(listener) > 0;
}

void BrowseGateway::RegisterCacheIter(BrowseCacheImpl* cache) {
    // No duplicate check: a cache pushed twice is removed only once per UnRegisterCacheIter call.
    caches_.push_back(cache);
}

bool BrowseGateway::UnRegisterCacheIter(BrowseCacheImpl* cache) {
    return removeFirst(caches_, cache);
}

void BrowseGateway::RegisterAlbumTracksIter(BrowseCacheAlbumTracks* list) {
    albumTracks_.push_back(list);
}

bool BrowseGateway::UnRegisterAlbumTracksIter(BrowseCacheAlbumTracks* list) {
    return removeFirst(albumTracks_, list);
}

uint32_t BrowseGateway::nextCacheId() {
    // Ids count up to 0x7FFFFFFF and then wrap: after 0x7FFFFFFE comes 0x7FFFFFFF, then 0, then 1.
    lastCacheId_ = lastCacheId_ < 0x7FFFFFFFu ? lastCacheId_ + 1 : 0;
    return lastCacheId_;
}

// ---- requests

int BrowseGateway::send_(RcCmd* cmd, const char* op) {
    CmdGateway* cg = gateway_->getCmdGateway();
    // The id is set before sending, so the value returned to the caller is the one each ACK_
    // member later reads through cmd->id() for its listeners.
    const int id = cg->nextCmdId();
    cmd->setId(id);
    cg->SendPkt(cmd);  // from here on the command belongs to the dispatcher
    GWLogMsg(GWL_Debug, "BrowseGateway :: %s - sent command %i", op, id);
    return id;
}

int BrowseGateway::setTrackDBUpdates(bool on, uint8_t items) {
    auto* cmd = new RcCmdSimpleCB(kw_STATUS, ServerDestId, false);
    Packet& p = cmd->getPacket();
    p.AddParam(kw_UPDATE, "");
    p.AddParam(kw_TRACKDB, onOffWord(on));
    // Item flags go only to servers newer than 1.3, one ITEM per set bit in Audio, Text, CoverArt
    // order; e.g. items 5 adds ITEM for Audio and for CoverArt, items 7 all three. Bits above 4
    // are never sent, and older servers get only the ON/OFF word.
    if (gateway_->serverVersion() > RcVersion(1, 3)) {
        GWLogMsg(GWL_Debug, "BrowseGateway:: STATUS UPDATE adding V1.04 item flags");
        for (int bit : {TDBI_Audio, TDBI_Text, TDBI_CoverArt})
            if (items & bit) p.AddParam(kw_ITEM, trackDBItemToString(bit));
    }
    cmd->setCallback(MakeCallBack(this, &BrowseGateway::ACK_TRACKDB_UPDATES));
    const int id = send_(cmd, "setTrackDBUpdates");
    // doupdate_ follows the request when it is sent, not the server's reply, so
    // HandleTrackDBUpdate changes behaviour at once whatever the reply says.
    doupdate_ = on;
    GWLogMsg(GWL_Debug, "BrowseGateway:: STATUS UPDATE %i sent", on ? 1 : 0);
    return id;
}

int BrowseGateway::setCacheUpdates(bool on) {
    auto* cmd = new RcCmdSimpleCB(kw_STATUS, ServerDestId, false);
    Packet& p = cmd->getPacket();
    p.AddParam(kw_UPDATE, "");
    p.AddParam(kw_CACHE, "");
    p.AddParam(kw_CLOSE, onOffWord(on));
    cmd->setCallback(MakeCallBack(this, &BrowseGateway::ACK_CACHE_UPDATES));
    const int id = send_(cmd, "setCacheUpdates");
    GWLogMsg(GWL_Debug, "BrowseGateway:: STATUS UPDATE CACHE %i sent", on ? 1 : 0);
    return id;
}

int BrowseGateway::statusFree() {
    // No callback is set on this command here; it is given this gateway instead.
    return send_(new RcCmd_STATUS_FREE(this), "statusFree");
}

int BrowseGateway::statusFreeId(uint32_t id) {
    auto* cmd = new RcCmd_STATUS_FREE_ID(id);
    cmd->setCallback(MakeCallBack(this, &BrowseGateway::ACK_STATUS_FREE_ID));
    return send_(cmd, "statusFreeId");
}

// The delete requests share this path: kind selects what is deleted and ack selects which ACK_
// member, and so which listener slot, gets the reply.
int BrowseGateway::deleteId_(uint32_t id, const std::string& kind, bool withTracks,
                             void (BrowseGateway::*ack)(RcCmd_DELETE_ID*, GWCmdResult&)) {
    auto* cmd = new RcCmd_DELETE_ID(id, kind, withTracks, nullptr);
    cmd->setCallback(MakeCallBack(this, ack));
    return send_(cmd, "delete");
}

int BrowseGateway::deleteMedia(uint32_t albumId, bool withTracks) {
    return deleteId_(albumId, kw_MEDIA, withTracks, &BrowseGateway::ACK_DELETE);
}

// Tracks and playlists always go with withTracks set; only deleteMedia lets the caller choose.
int BrowseGateway::deleteTrack(uint32_t trackId) {
    return deleteId_(trackId, kw_TRACK, true, &BrowseGateway::ACK_DELETE);
}

int BrowseGateway::deletePlaylist(uint32_t playlistId) {
    return deleteId_(playlistId, kw_PLAYLIST, true, &BrowseGateway::ACK_DELETE_PLAYLIST);
}

// Shared by the alter requests; callers pass empty strings for fields a kind lacks, such as artist
// and genre when renaming a playlist or preset.
int BrowseGateway::alterId_(uint32_t id, const std::string& kind, const std::string& name,
                            const std::string& artist, const std::string& genre,
                            void (BrowseGateway::*ack)(RcCmd_ALTER_ID*, GWCmdResult&)) {
    auto* cmd = new RcCmd_ALTER_ID(id, kind, name, artist, genre);
    cmd->setCallback(MakeCallBack(this, ack));
    return send_(cmd, "alter");
}

int BrowseGateway::alterMedia(uint32_t albumId, const std::string& name, const std::string& artist,
                              const std::string& genre) {
    return alterId_(albumId, kw_MEDIA, name, artist, genre, &BrowseGateway::ACK_ALTER);
}

int BrowseGateway::alterTrack(uint32_t trackId, const std::string& name, const std::string& artist) {
    return alterId_(trackId, kw_TRACK, name, artist, std::string(), &BrowseGateway::ACK_ALTER);
}

int BrowseGateway::alterPlaylist(uint32_t playlistId, const std::string& name) {
    return alterId_(playlistId, kw_PLAYLIST, name, std::string(), std::string(),
                    &BrowseGateway::ACK_ALTER_PLAYLIST);
}

int BrowseGateway::alterPreset(uint32_t presetId, const std::string& name) {
    return alterId_(presetId, kw_PRESET, name, std::string(), std::string(),
                    &BrowseGateway::ACK_ALTER_PRESET);
}

int BrowseGateway::presetSet(uint32_t preset, int source, uint32_t id, const std::string& text, bool withName,
                             const std::string& name) {
    auto* cmd = new RcCmd_PRESET_SET(preset, source, id, text, withName, name, nullptr);
    cmd->setCallback(MakeCallBack(this, &BrowseGateway::ACK_PRESET_SET));
    return send_(cmd, "presetSet");
}

int BrowseGateway::presetClear(uint32_t preset) {
    auto* cmd = new RcCmd_PRESET_CLEAR(preset, nullptr);
    cmd->setCallback(MakeCallBack(this, &BrowseGateway::ACK_PRESET_CLEAR));
    return send_(cmd, "presetClear");
}

int BrowseGateway::resetTrackDB() {
    auto* cmd = new RcCmdSimpleCB(kw_SEARCH, ServerDestId, false);
    cmd->getPacket().AddParam(kw_RESET, "");
    cmd->getPacket().AddParam(kw_TRACKDB, "");
    cmd->setCallback(MakeCallBack(this, &BrowseGateway::ACK_RESET_TRACKDB));
    const int id = send_(cmd, "resetTrackDB");
    GWLogMsg(GWL_Debug, "BrowseGateway:: SEARCH RESET TRACKDB sent");
    return id;
}

int BrowseGateway::deletetag(int tag) {
    // No callback is set, so this command's reply reaches no listener through this gateway.
    auto* cmd = new RcCmdSimpleCB(kw_SEARCH, ServerDestId, false);
    cmd->getPacket().AddParam(kw_DELETE, "");
    cmd->getPacket().AddParam(kw_TAG, tag);
    const int id = send_(cmd, "deletetag");
    GWLogMsg(GWL_Debug, "BrowseGateway::deletetag - sent command to delete tag %i", tag);
    return id;
}

int BrowseGateway::doCacheList_(int listType, const std::string& name, bool exact, uint32_t from,
                                uint32_t count) {
    auto* list = new CompCmd_DO_CACHE_LIST(listType, gateway_, name, exact, from, count);
    list->setCallback(MakeCallBack(this, &BrowseGateway::ACK_DO_CACHE_LIST));
    // The composite is started directly rather than through send_, so its id is drawn here;
    // listeners get this same id from ACK_DO_CACHE_LIST.
    const int id = gateway_->getCmdGateway()->nextCmdId();
    list->setId(static_cast<uint32_t>(id));
    list->start();  // from here on the composite belongs to its commands
    GWLogMsg(GWL_Debug, "BrowseGateway :: doCacheList %s - started command %i",
             listTypeToString(listType).c_str(), id);
    return id;
}

int BrowseGateway::doCacheListMedia(const std::string& name, bool exact, uint32_t from, uint32_t count) {
    return doCacheList_(LT_MEDIA, name, exact, from, count);
}

int BrowseGateway::doCacheListPlaylists(const std::string& name, bool exact, uint32_t from, uint32_t count) {
    return doCacheList_(LT_PLAYLIST, name, exact, from, count);
}

int BrowseGateway::doCacheListArtists(const std::string& name, bool exact, uint32_t from, uint32_t count) {
    return doCacheList_(LT_ARTIST, name, exact, from, count);
}

// Genres and presets are listed without a name filter: empty name, exact false.
int BrowseGateway::doCacheListGenres(uint32_t from, uint32_t count) {
    return doCacheList_(LT_GENRE, std::string(), false, from, count);
}

int BrowseGateway::doCacheListPresets(uint32_t from, uint32_t count) {
    return doCacheList_(LT_PRESET, std::string(), false, from, count);
}

// Both track listings share this path; a fresh GetCacheGenericList's entry vector is handed to the
// command, and the entries, with the eof flag, reach listeners through ACK_SEARCH_MEDIA_TRACK.
int BrowseGateway::searchTracks_(uint32_t id, const std::string& kind, uint32_t from, uint32_t count,
                                 bool none) {
    auto* sink = new GetCacheGenericList(0);  // held alive by the listing's commands
    auto* cmd =
        new RcCmd_SEARCH_MEDIA_TRACK(gateway_, id, kind, &sink->entries(), none, from, count, sink, 0);
    cmd->setCallback(MakeCallBack(this, &BrowseGateway::ACK_SEARCH_MEDIA_TRACK));
    return send_(cmd, "searchTracks_");
}

int BrowseGateway::searchMediaTracks(uint32_t albumId, uint32_t from, uint32_t count, bool none) {
    return searchTracks_(albumId, kw_MEDIA, from, count, none);
}

int BrowseGateway::searchPlaylistTracks(uint32_t playlistId, uint32_t from, uint32_t count, bool none) {
    return searchTracks_(playlistId, kw_PLAYLIST, from, count, none);
}

int BrowseGateway::searchMedia(uint32_t albumId) {
    auto* cmd = new RcCmd_SEARCH_MEDIA(albumId, nullptr, ServerDestId);
    cmd->setCallback(MakeCallBack(this, &BrowseGateway::ACK_SEARCH_MEDIA));
    return send_(cmd, "searchMedia");
}

int BrowseGateway::searchTrack(uint32_t trackId, bool full) {
    auto* cmd = new RcCmd_SEARCH_TRACK(trackId, full, nullptr, ServerDestId);
    cmd->setCallback(MakeCallBack(this, &BrowseGateway::ACK_SEARCH_TRACK));
    return send_(cmd, "searchTrack");
}

bool BrowseGateway::matchPlay(PlayoutGateway* zone, const std::string& match, const std::string& category,
                              bool stopFirst) {
    if (!zone) {
        GWLogMsg(GWL_Warn, "BrowseGateway::matchPlay - no zone, nothing sent");
        return false;
    }
    // The stop is issued before the count, and the flag carries stopFirst on to ACK_MATCH_PLAY,
    // which passes it to select_id.
    if (stopFirst) zone->play_stop();
    auto* mp = new BrowseMatchPlay(gateway_, zone, match, category, std::string(), nullptr);
    mp->setFlag(stopFirst ? 1 : 0);
    mp->setCallback(MakeCallBack(this, &BrowseGateway::ACK_MATCH_PLAY));
    // The returned value is count()'s; playback itself begins only when ACK_MATCH_PLAY sees the
    // result.
    const bool sent = mp->count();  // from here on the match-play belongs to its commands
    GWLogMsg(GWL_Debug, "BrowseGateway :: matchPlay - sent count of %s %s", category.c_str(), match.c_str());
    return sent;
}

// ---- results

void BrowseGateway::ACK_MATCH_PLAY(BrowseMatchPlay* mp, GWCmdResult& r) {
    // Only an OK count with at least one track selects the matched list in the zone; otherwise
    // nothing more is sent, and no listener is called either way.
    if (r.code == GWCmdResult::OK && mp->trackCount() > 0)
        mp->zone()->select_id(mp->listId(), mp->flag() != 0, 0);
}

// Each ACK_ member below gives its listener slot the command's id and result, plus whatever values
// that command parsed from the reply.
void BrowseGateway::ACK_TRACKDB_UPDATES(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) { l->BGCB_ack_trackdb_updates(cmd->id(), r); });
}

void BrowseGateway::ACK_CACHE_UPDATES(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) { l->BGCB_ack_cache_updates(cmd->id(), r); });
}

void BrowseGateway::ACK_RESET_TRACKDB(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) { l->BGCB_ack_reset_trackdb(cmd->id(), r); });
}

void BrowseGateway::ACK_STATUS_FREE(RcCmd_STATUS_FREE* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) { l->BGCB_ack_status_free(cmd->id(), r, cmd->freeSpace(), cmd->maxSpace()); });
}

void BrowseGateway::ACK_STATUS_FREE_ID(RcCmd_STATUS_FREE_ID* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) { l->BGCB_ack_status_free_id(cmd->id(), r, cmd->length(), cmd->full()); });
}

void BrowseGateway::ACK_DELETE(RcCmd_DELETE_ID* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) { l->BGCB_ack_delete(cmd->id(), r); });
}

void BrowseGateway::ACK_DELETE_PLAYLIST(RcCmd_DELETE_ID* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) { l->BGCB_ack_delete_playlist(cmd->id(), r); });
}

void BrowseGateway::ACK_ALTER(RcCmd_ALTER_ID* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) { l->BGCB_ack_alter(cmd->id(), r); });
}

void BrowseGateway::ACK_ALTER_PLAYLIST(RcCmd_ALTER_ID* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) { l->BGCB_ack_alter_playlist(cmd->id(), r); });
}

void BrowseGateway::ACK_ALTER_PRESET(RcCmd_ALTER_ID* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) { l->BGCB_ack_alter_preset(cmd->id(), r); });
}

void BrowseGateway::ACK_PRESET_SET(RcCmd_PRESET_SET* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) { l->BGCB_ack_preset_set(cmd->id(), r, cmd->total(), cmd->name()); });
}

void BrowseGateway::ACK_PRESET_CLEAR(RcCmd_PRESET_CLEAR* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) { l->BGCB_ack_preset_clear(cmd->id(), r); });
}

void BrowseGateway::ACK_DO_CACHE_LIST(CompCmd_DO_CACHE_LIST* cmd, GWCmdResult& r) {
    // The list type picks a listener slot through a member pointer, so the five list kinds share
    // one fan-out call.
    void (BrowseGWCB::*slot)(int, GWCmdResult, uint32_t, std::vector<BrowseItem>&) = nullptr;
    switch (cmd->listType()) {
        case LT_MEDIA:
            slot = &BrowseGWCB::BGCB_ack_list_media;
            break;
        case LT_PLAYLIST:
            slot = &BrowseGWCB::BGCB_ack_list_playlist;
            break;
        case LT_PRESET:
            slot = &BrowseGWCB::BGCB_ack_list_preset;
            break;
        case LT_ARTIST:
            slot = &BrowseGWCB::BGCB_ack_list_artist;
            break;
        case LT_GENRE:
            slot = &BrowseGWCB::BGCB_ack_list_genre;
            break;
        // Any other list type reaches no listener.
        default:
            return;
    }
    // Cast back to int, the type doCacheList_ returned the id as.
    const int id = static_cast<int>(cmd->id());
    fanOut_([&](BrowseGWCB* l) { (l->*slot)(id, r, cmd->count(), cmd->entries()); });
}

void BrowseGateway::ACK_SEARCH_MEDIA_TRACK(RcCmd_SEARCH_MEDIA_TRACK* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) { l->BGCB_ack_media_tracks(cmd->id(), r, cmd->eof(), cmd->entries()); });
}

void BrowseGateway::ACK_SEARCH_MEDIA(RcCmd_SEARCH_MEDIA* cmd, GWCmdResult& r) {
    // The album item is built once before the fan-out and the same object is passed to every
    // listener.
    const BrowseItem album(LT_MEDIA, cmd->name(), cmd->albumId(), cmd->artist(), cmd->genre());
    fanOut_([&](BrowseGWCB* l) {
        l->BGCB_ack_media(cmd->id(), r, album, cmd->type(), cmd->total(), cmd->source(), cmd->length(),
                          cmd->lookup(), cmd->can());
    });
}

void BrowseGateway::ACK_SEARCH_TRACK(RcCmd_SEARCH_TRACK* cmd, GWCmdResult& r) {
    fanOut_([&](BrowseGWCB* l) {
        l->BGCB_ack_track(cmd->id(), r, cmd->track(), cmd->artist(), cmd->type(), cmd->length(), cmd->compr(),
                          cmd->full(), cmd->album(), cmd->albumLength(), cmd->total());
    });
}

// ---- notifications

bool BrowseGateway::HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t,
                                 intptr_t, intptr_t) {
    // Code 5 goes to the track-database handler with v1-v3 as mode, album id and track id, 10 to
    // the playlist-database handler, and 11 to the cache handler with v1 as its mode; v4-v6 are
    // unused.
    switch (code) {
        case 5:
            return HandleTrackDBUpdate(pkt, static_cast<int>(v1), static_cast<uint32_t>(v2),
                                       static_cast<uint32_t>(v3));
        case 10:
            return HandlePlaylistDBUpdate(pkt);
        case 11:
            return HandleCacheUpdate(pkt, static_cast<int>(v1));
        default:
            GWLogMsg(GWL_Warn, "BrowseGateway::HandleUpdate called with unknown cmd %i", code);
            return false;
    }
}

bool BrowseGateway::HandleTrackDBUpdate(Packet& pkt, int mode, uint32_t mediaid, uint32_t trackid) {
    GWLogMsg(GWL_Debug, "BrowseGateway :: HandleUpdate_Trackdb mode %s(%i) mediaid %i trackid %i",
             trackDBUpdateTypeToString(mode).c_str(), mode, static_cast<int>(mediaid),
             static_cast<int>(trackid));
    // While updates are off the notification still counts as handled (true), yet no list or
    // listener sees it.
    if (!doupdate_) {
        GWLogMsg(GWL_Debug, "BrowseGateway::HandleTrackDBUpdate ignoring UPDATE_TRACKDB, doupdate_ not set");
        return true;
    }
    TrackDBUpdate u;
    parseTrackDBUpdateItems(pkt, mode, mediaid, trackid, u);
    // Album-track lists are told before any listener is.
    forEachRegistered(albumTracks_, [&](BrowseCacheAlbumTracks* list) {
        const int cacheId = list->getCacheId();  // the list may be gone after its update
        list->TrackDBUpdate(u);
        GWLogMsg(GWL_Debug, "BrowseGateway::HandleTrackDBUpdate called cache id %i", cacheId);
    });
    fanOut_([&](BrowseGWCB* l) { l->BGCB_trackdb_update(u); });
    GWLogMsg(GWL_Debug, "BrowseGateway::HandleTrackDBUpdate done");
    return true;
}

bool BrowseGateway::HandlePlaylistDBUpdate(Packet&) {
    // A playlist-database change invalidates only caches whose list type has the LT_PLTRACKS bit,
    // then notifies the listeners.
    invalidateCaches(LT_PLTRACKS);
    fanOut_([](BrowseGWCB* l) { l->BGCB_playlistdb_update(); });
    GWLogMsg(GWL_Debug, "BrowseGateway::HandlePlaylistDBUpdate done");
    return true;
}

bool BrowseGateway::HandleCacheUpdate(Packet&, int mode) {
    static const int kMasks[] = {
        LT_MEDIA | LT_ARTISTMEDIA | LT_GENREMEDIA,  // 0 MEDIA
        LT_ARTIST | LT_ARTISTMEDIA,                 // 1 ARTIST
        LT_GENRE | LT_GENREMEDIA,                   // 2 GENRE
        LT_PLAYLIST,                                // 3 PLAYLIST
        LT_PRESET,                                  // 4 PRESET
    };
    // The mode indexes kMasks, so modes outside 0-4 are rejected before the lookup; e.g. mode 1
    // gives LT_ARTIST | LT_ARTISTMEDIA and invalidates caches of either type. Cache updates reach
    // caches only, not listeners.
    if (mode < 0 || mode > 4) {
        GWLogMsg(GWL_Warn, "BrowseGateway::HandleCacheUpdate - unexpected mode %i", mode);
        return false;
    }
    invalidateCaches(kMasks[mode]);
    return true;
}

void BrowseGateway::invalidateCaches(int mask) {
    forEachRegistered(caches_, [&](BrowseCacheImpl* cache) {
        const int type = cache->getListType();
        // A cache matches when its list type shares any bit with mask; e.g. mode 0's mask catches
        // a media, artist-media or genre-media cache alike.
        if ((type & mask) == 0) return;
        cache->Invalidate();  // the cache may be gone afterwards
        GWLogMsg(GWL_Debug, "BrowseGateway::HandleCacheUpdate invalidating list type %s",
                 listTypeToString(type).c_str());
    });
}

bool BrowseGateway::parseTrackDBUpdateItems(Packet& pkt, int mode, uint32_t mediaid, uint32_t trackid,
                                            TrackDBUpdate& out) {
    // Scanning starts at the second parameter; each ITEM value that TrackDBItems names adds its
    // bit, e.g. values naming Text and CoverArt give 6. A negative lookup result is logged and
    // skipped.
    out = TrackDBUpdate{mode, 0, mediaid, trackid};
    for (int i = 2; i <= pkt.NumParams(); ++i) {
        std::string tag, value;
        pkt.GetParam(i, &tag, &value);
        if (tag != kw_ITEM) continue;
        const int bit = NameToEnum(RcEnumNames::TrackDBItems, value.c_str());
        if (bit < 0)
            GWLogMsg(GWL_Warn, "BrowseGateway::parseTrackDBUpdateItems bad <ITEM> %s", value.c_str());
        else
            out.items_changed |= static_cast<uint32_t>(bit);
    }
    // With no valid ITEM every kind counts as changed (TDBI_Any, 7), so items_changed is never 0
    // after parsing.
    if (out.items_changed == 0) out.items_changed = TDBI_Any;
    return true;
}
