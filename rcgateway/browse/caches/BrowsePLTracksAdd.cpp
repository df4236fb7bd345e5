// BrowsePLTracks: the additions from the server (an album's or playlist's tracks, and the walk over
// an artist's or genre's albums), each ending in a write-back.
#include <utility>

#include "BrowsePLTracks.h"
#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "RcCmd_SEARCH_MEDIA_TRACK.h"
#include "RcKeywords.h"

using namespace RcKeywords;

int BrowsePLTracks::add_album(uint32_t albumId) {
    if (!writableFor_("add_album") || !gw_) return -1;
    const GW_refct hold(this);  // the listener may let go when notified
    status_ = BPLT_AddAlbum;
    notifyListChanged_();
    return fetchTracks_(albumId, kw_MEDIA);
}

int BrowsePLTracks::add_playlist(uint32_t playlistId) {
    if (!writableFor_("add_playlist") || !gw_) return -1;
    const GW_refct hold(this);  // the listener may let go when notified
    status_ = BPLT_AddPlaylist;
    notifyListChanged_();
    return fetchTracks_(playlistId, kw_PLAYLIST);
}

int BrowsePLTracks::fetchTracks_(uint32_t id, const char* kind) {
    fetch_.clear();
    auto* cmd = new RcCmd_SEARCH_MEDIA_TRACK(gw_, id, kind, &fetch_, true, 1, kMaxTracks + 1, this, 0);
    cmd->setCallback(MakeCallBack(this, &BrowsePLTracks::ack_RcCmd_SEARCH_MEDIA_TRACK));
    const int tid = gw_->getCmdGateway()->nextCmdId();
    cmd->setId(tid);
    gw_->getCmdGateway()->SendPkt(cmd);
    return tid;
}

bool BrowsePLTracks::insertFetched_() {
    for (const BrowseItem& t : fetch_)
        if (t.media && !add_track_(t)) return false;  // full: nothing more goes in
    return true;
}

void BrowsePLTracks::ack_RcCmd_SEARCH_MEDIA_TRACK(RcCmd_SEARCH_MEDIA_TRACK* cmd, GWCmdResult& r) {
    if (status_ != BPLT_AddAlbum && status_ != BPLT_AddPlaylist && status_ != BPLT_AddArtGen) {
        GWLogMsg(GWL_Warn, "BrowsePLTracks::ack_RcCmd_SEARCH_MEDIA_TRACK unexpected status_ %s",
                 bpltStateToString(status_).c_str());
        return;
    }
    const int outcome = insertFetched_() ? BCI_OK : BCI_ListFull;
    if (status_ == BPLT_AddArtGen) return continueWalk_(cmd->id(), outcome, r);
    finishAddition_(cmd->id(), outcome, r);
}

void BrowsePLTracks::finishAddition_(int tid, int outcome, const GWCmdResult& r) {
    status_ = BPLT_Ready;
    if (callback_) callback_->BGCB_ack_iter(tid, BCI_RESYNCH, outcome, r);
    notifyListChanged_();
    modified_ = true;
    flush();
}

// ---- the walk over an artist's or genre's albums

int BrowsePLTracks::add_artgen(BrowseCacheIter* albums) {
    if (!albums) return -1;
    if (!writableFor_("add_artgen") || !gw_) {
        albums->Release();  // the reference handed over
        return -1;
    }
    const GW_refct hold(this);  // the listener may let go when notified
    walked_ = albums;
    resuming_ = false;
    albums->setCallback(this);
    ++refct;  // the first step's reference, dropped by its completion
    status_ = BPLT_AddArtGen;
    notifyListChanged_();
    const int id = albums->resynch();
    if (id <= 0) {
        // Busy, or synchronised already: no completion will come to drive the walk.
        endWalk_();
        notifyListChanged_();
        Release();  // the caller's reference keeps this list
    }
    return id;
}

BrowsePLTracks::WalkStep BrowsePLTracks::walkOn_() {
    bool last = true;
    const int synch = walked_->isLast(last);
    if (synch > 0) {
        // A server update made the list stale: its synchronisation's completion goes on.
        resuming_ = true;
        ++refct;  // the step's reference, dropped by its completion
        return WalkStep::on;
    }
    if (synch != 0) return WalkStep::stopped;
    if (last) return WalkStep::last;
    ++refct;                 // the step's reference, dropped by its completion
    GW_refct hold(walked_);  // the walk may end inside fwd, releasing the list
    if (walked_->fwd() >= 0) return WalkStep::on;
    Release();  // no completion will come; the running completion's command still holds this list
    return WalkStep::stopped;
}

void BrowsePLTracks::continueWalk_(int tid, int outcome, const GWCmdResult& r) {
    const WalkStep step = outcome == BCI_OK ? walkOn_() : WalkStep::last;
    if (step == WalkStep::on) return;
    endWalk_();
    finishAddition_(tid, step == WalkStep::stopped ? BCI_Error : outcome, r);
}

void BrowsePLTracks::BGCB_ack_iter(int tid, int, int result, const GWCmdResult& r) {
    if (!walked_) return;  // not walking: no completion of ours
    GWLogMsg(GWL_Debug, "BrowsePLTracks::BGCB_ack_iter tid %i", tid);
    const bool resumed = std::exchange(resuming_, false);
    BrowseItem album;
    const bool onAlbum = r.code == GWCmdResult::OK && result == BCI_OK && walked_->getState() == BCI_Ready &&
                         walked_->getCurrent(album) == 0;
    if (onAlbum && !resumed) {
        walkAlbum_ = album.id;
        fetchTracks_(album.id, kw_MEDIA);
    } else if (onAlbum && album.id == walkAlbum_) {
        continueWalk_(tid, BCI_OK, r);  // synchronised again on the album last added
    } else {
        endWalk_();
        finishAddition_(tid, BCI_Error, r);
    }
    Release();  // the step's reference, last: this list may go with it
}

void BrowsePLTracks::endWalk_() {
    BrowseCacheIter* albums = walked_;
    walked_ = nullptr;
    resuming_ = false;
    status_ = BPLT_Ready;
    if (!albums) return;
    albums->setCallback(nullptr);  // its later completions must not reach this list
    albums->Release();
}
