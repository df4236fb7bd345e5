/*
 * Keeps one album's tracks on the client. resynch fills load_ with SEARCH MEDIA TRACK, and the
 * reply swaps it into all_ and rebuilds visible_, the list the cursor moves over. Track-database
 * updates either invalidate the list or queue per-track audio changes in changes_. Queued changes
 * apply at once when ready, after the load when pending, or are dropped when a new load is due.
 * state_, loaded_ and invalidated_ tie these paths together, while album details and deletes
 * complete on their own.
 */
#include "BrowseCacheAlbumTracks.h"

#include <algorithm>

#include "BrowseGWCB.h"
#include "BrowseGateway.h"
#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "RcCmd_DELETE_ID.h"
#include "RcCmd_SEARCH_MEDIA.h"
#include "RcCmd_SEARCH_MEDIA_TRACK.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

BrowseCacheAlbumTracks::BrowseCacheAlbumTracks(GatewayBase* gw, uint32_t albumId, bool showAll,
                                               const std::string& name, const std::string& artist,
                                               const std::string& genre, bool fetchInfo)
    : CacheBrowseTracks(albumId, name, gw, false),
      artist_(artist),
      genre_(genre),
      fetchinfo_(fetchInfo),
      showall_(showAll) {
    // Registered so BrowseGateway can pass it track-database updates; the destructor undoes this.
    gw_->getBrowseGateway()->RegisterAlbumTracksIter(this);
    GWLogMsg(GWL_Debug, "BrowseCacheAlbumTracks ctor %p", static_cast<void*>(this));
}

BrowseCacheAlbumTracks::~BrowseCacheAlbumTracks() {
    GWLogMsg(GWL_Debug, "BrowseCacheAlbumTracks dtor %p", static_cast<void*>(this));
    if (!gw_) return;  // the gateway went first and detached this list
    // A failed unregister is only logged, and destruction goes on.
    if (!gw_->getBrowseGateway()->UnRegisterAlbumTracksIter(this))
        GWLogMsg(GWL_Warn, "BrowseCacheAlbumTracks %p dtor -  UnRegisterAlbumTracksIter failed",
                 static_cast<void*>(this));
}

// ---- loading

int BrowseCacheAlbumTracks::resynch() {
    // One load at a time; a load may start from BCI_Ready as well as from BCI_NeedSynch.
    if (state_ == BCI_Pending || !gw_) return -1;
    // The reply swaps this buffer in whole, so it must start empty.
    load_.clear();
    auto* cmd = new RcCmd_SEARCH_MEDIA_TRACK(gw_, muid, kw_MEDIA, &load_, true, 1, 999, this, 0);
    cmd->setCallback(MakeCallBack(this, &BrowseCacheAlbumTracks::ack_SEARCH_MEDIA_TRACK));
    const int id = gw_->getCmdGateway()->nextCmdId();
    cmd->setId(id);
    state_ = BCI_Pending;  // before the send: a fast reply must find the load outstanding
    gw_->getCmdGateway()->SendPkt(cmd);
    return id;
}

void BrowseCacheAlbumTracks::ack_SEARCH_MEDIA_TRACK(RcCmd_SEARCH_MEDIA_TRACK* cmd, GWCmdResult& r) {
    // Swap then clear hands over the new tracks without copying and leaves load_ empty for the
    // next request.
    all_.swap(load_);
    load_.clear();
    rebuildVisible_();
    // BCI_Ready is set before docallback_, which may turn it back to BCI_NeedSynch or apply
    // changes queued during the load.
    state_ = BCI_Ready;
    notifyListChanged_();
    loaded_ = true;
    docallback_(cmd->id(), BCI_RESYNCH, BCI_OK, r);
}

void BrowseCacheAlbumTracks::rebuildVisible_() {
    visible_.clear();
    // With showall_ false, tracks whose media flag is clear are skipped: of three tracks with one
    // lacking audio, visible_ holds two.
    for (const BrowseItem& t : all_)
        if (showall_ || t.media) visible_.push_back(t);
    fixindex_();
}

void BrowseCacheAlbumTracks::docallback_(int tid, int op, int result, GWCmdResult& r) {
    // An Invalidate during the load wins: the fresh tracks stay, but the list is marked for
    // another load and queued changes are not applied.
    if (invalidated_) {
        invalidated_ = false;
        state_ = BCI_NeedSynch;
    } else if (!changes_.empty()) {
        GWLogMsg(GWL_Debug, "BrowseCacheAlbumTracks::docallback_ - dochangedtracks_");
        dochangedtracks_();
    }
    if (callback_) callback_->BGCB_ack_iter(tid, op, result, r);
}

int BrowseCacheAlbumTracks::getTotalCount(int& out) {
    if (state_ != BCI_Ready) return -1;
    // Counts all_, so tracks hidden from the cursor are included.
    out = static_cast<int>(all_.size());
    return 0;
}

bool BrowseCacheAlbumTracks::hasTrack(uint32_t trackId) const {
    return std::any_of(all_.begin(), all_.end(), [trackId](const BrowseItem& t) { return t.id == trackId; });
}

void BrowseCacheAlbumTracks::Invalidate() {
    // While loading, this is only noted and docallback_ acts on it later; in BCI_NeedSynch nothing
    // further happens.
    if (state_ == BCI_Pending) {
        invalidated_ = true;
    } else if (state_ == BCI_Ready) {
        state_ = BCI_NeedSynch;
        if (callback_) callback_->BGCB_cache_updated(static_cast<uint32_t>(getCacheId()));
        notifyListChanged_();
    }
}

// ---- album information

void BrowseCacheAlbumTracks::refreshMedia() {
    if (!gw_) return;
    auto* cmd = new RcCmd_SEARCH_MEDIA(muid, this, ServerDestId);
    cmd->setCallback(MakeCallBack(this, &BrowseCacheAlbumTracks::ack_SEARCH_MEDIA));
    gw_->getCmdGateway()->SendPkt(cmd);  // no command id: nobody waits for it
}

void BrowseCacheAlbumTracks::refreshMediaIfIncomplete() {
    // Only an empty name, artist or genre triggers the fetch, and only when fetchInfo was given.
    if (fetchinfo_ && (name_.empty() || artist_.empty() || genre_.empty())) refreshMedia();
}

void BrowseCacheAlbumTracks::ack_SEARCH_MEDIA(RcCmd_SEARCH_MEDIA* cmd, GWCmdResult& r) {
    // A failed reply, or one with the same name and artist, changes nothing and is not announced,
    // so a change to the genre alone is not taken.
    if (r.code != GWCmdResult::OK || (cmd->name() == name_ && cmd->artist() == artist_)) return;
    name_ = cmd->name();
    artist_ = cmd->artist();
    genre_ = cmd->genre();
    notifyListChanged_();
}

// ---- deleting a track

int BrowseCacheAlbumTracks::deleteItem(uint32_t trackId) {
    if (state_ != BCI_Ready || !gw_) return -1;
    auto* cmd = new RcCmd_DELETE_ID(trackId, kw_TRACK, false, this);
    cmd->setCallback(MakeCallBack(this, &BrowseCacheAlbumTracks::ack_DELETE_ID));
    const int id = gw_->getCmdGateway()->nextCmdId();
    cmd->setId(id);
    deletes_.start(id);  // before the send: a fast reply must find itself the pending one
    gw_->getCmdGateway()->SendPkt(cmd);
    return id;
}

int BrowseCacheAlbumTracks::delete_result(GWCmdResult& out) {
    return deletes_.get(out);
}

void BrowseCacheAlbumTracks::ack_DELETE_ID(RcCmd_DELETE_ID* cmd, GWCmdResult& r) {
    if (!deletes_.finish(cmd->id(), r)) return;  // overtaken by a newer delete
    // Reported as BCI_OK in every case; r carries the server's own result.
    if (callback_) callback_->BGCB_ack_iter(cmd->id(), BCI_DELETE, BCI_OK, r);
}

// ---- track-database updates

void BrowseCacheAlbumTracks::TrackDBUpdate(const struct TrackDBUpdate& u) {
    GWLogMsg(GWL_Debug, "BrowseCacheAlbumTracks::TrackDBUpdate %s", toString(u).c_str());
    // An update with mediaid 0 is handled here; an update for another album is ignored.
    if (u.mediaid != 0 && u.mediaid != muid) {
        GWLogMsg(GWL_Debug, "BrowseCacheAlbumTracks::TrackDBUpdate ignoring mediaid %i id_ %i",
                 static_cast<int>(u.mediaid), static_cast<int>(muid));
        return;
    }
    // Before the first load inList is false, so the per-track cases below fall back to
    // invalidating.
    const bool inList = loaded_ && hasTrack(u.trackid);
    switch (u.update_type) {
        // A recorded track gains audio, so it is queued with media true when it is in the list.
        case TDBU_RECORD:
            if (!loaded_) return invalidate_();
            if (inList) addChange_(u.trackid, true);
            return apply_();
        case TDBU_LOOKUP:
        case TDBU_RESET:
            // The list is invalidated and the album's details are fetched again.
            invalidate_();
            return refreshMedia();
        case TDBU_DELETE:
            // Without a track id, or before a load, the whole list is invalidated.
            if (u.trackid == 0 || !loaded_) return invalidate_();
            // A deleted track stays in the list, marked as having no audio.
            if (inList) addChange_(u.trackid, false);
            return apply_();
        case TDBU_ALTER:
            if (u.trackid == 0 || !loaded_) {
                invalidate_();
                return refreshMedia();
            }
            // An altered track in the list needs a reload; for any other track only the changes
            // already queued are applied.
            if (inList) return invalidate_();
            return apply_();
        default:  // MEDIA and any other value
            // Other update types add no change but still apply any changes already queued.
            return apply_();
    }
}

void BrowseCacheAlbumTracks::invalidate_() {
    Invalidate();
    // Queued changes are dropped because the next load brings fresh data.
    changes_.clear();
}

void BrowseCacheAlbumTracks::addChange_(uint32_t trackId, bool media) {
    // Only the id and the audio flag of this item are read by dochangedtracks_.
    changes_.push_back(BrowseItem(LT_ALBUMTRACKS, 0, trackId, std::string(), media));
}

void BrowseCacheAlbumTracks::apply_() {
    if (changes_.empty()) return;
    // Applied at once when loaded and idle, then announced as a cache update and a list change.
    if (state_ == BCI_Ready) {
        dochangedtracks_();
        if (callback_) callback_->BGCB_cache_updated(static_cast<uint32_t>(getCacheId()));
        notifyListChanged_();
    } else if (state_ == BCI_NeedSynch) {
        changes_.clear();  // the next load brings fresh data
    }                      // BCI_Pending: applied when the load completes
}

void BrowseCacheAlbumTracks::dochangedtracks_() {
    for (const BrowseItem& change : changes_) {
        // Every entry with a matching id is updated; a change for an id no longer loaded is
        // dropped without notice.
        for (BrowseItem& t : all_) {
            if (t.id != change.id) continue;
            t.media = change.media;
            GWLogMsg(GWL_Debug, "BrowseCacheAlbumTracks::dochangedtracks_");
            GWLogMsg(GWL_Debug, "%s", toString(t).c_str());
        }
    }
    changes_.clear();
    // Rebuilt afterwards because with showall_ false a flag change can move a track into or out of
    // visible_.
    rebuildVisible_();
}
