// BrowsePLTracks: loading, local edits and writing back. The additions from the server (an album, a
// playlist, an artist's or genre's albums) are in BrowsePLTracksAdd.cpp.
#include "BrowsePLTracks.h"

#include <iostream>
#include <memory>

#include "BrowseGateway.h"
#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "RcCmd_SEARCH_COMMIT_ID.h"
#include "RcCmd_SEARCH_MEDIA_TRACK.h"
#include "RcKeywords.h"

using namespace RcKeywords;

// The table is indexed from BPLT_Ready, so BPLT_Load (3) maps to names[2], "BPLT_Load"; 0 or 8
// falls outside the range and gives an empty string.
std::string bpltStateToString(int state) {
    static const char* const names[] = {"BPLT_Ready",       "BPLT_UnInit",    "BPLT_Load", "BPLT_AddAlbum",
                                        "BPLT_AddPlaylist", "BPLT_AddArtGen", "BPLT_Flush"};
    return state >= BPLT_Ready && state <= BPLT_Flush ? names[state - BPLT_Ready] : std::string();
}

// Passes renumber true to the base, so getCurrent and copyRange number each entry by its position.
BrowsePLTracks::BrowsePLTracks(uint32_t playlistId, const std::string& name, GatewayBase* gw,
                               bool deleteWhenEmpty)
    : CacheBrowseTracks(playlistId, name, gw, true),
      deletewhenempty_(deleteWhenEmpty),
      modified_(false),
      status_(BPLT_UnInit) {
    GWLogMsg(GWL_Debug, "BrowsePLTracks ctor %p muid %i name %s", static_cast<void*>(this),
             static_cast<int>(muid), name_.c_str());
}

// muid 0 and modified_ true make the first flush create the playlist by name, so the list starts
// BPLT_Ready with nothing to load.
BrowsePLTracks::BrowsePLTracks(const std::string& name, GatewayBase* gw, bool deleteWhenEmpty)
    : CacheBrowseTracks(0, name, gw, true),
      deletewhenempty_(deleteWhenEmpty),
      modified_(true),
      status_(BPLT_Ready) {
    GWLogMsg(GWL_Debug, "BrowsePLTracks ctor %p muid %i name %s", static_cast<void*>(this),
             static_cast<int>(muid), name_.c_str());
}

BrowsePLTracks::~BrowsePLTracks() {
    GWLogMsg(GWL_Debug, "BrowsePLTracks dtor %p", static_cast<void*>(this));
}

bool BrowsePLTracks::readyFor_(const char* op) {
    if (status_ == BPLT_Ready) return true;
    GWLogMsg(GWL_Warn, "BrowsePLTracks::%s - status_ %s", op, bpltStateToString(status_).c_str());
    return false;
}

bool BrowsePLTracks::writableFor_(const char* op) {
    if (!readyFor_(op)) return false;
    // moreonserver_ comes from the last load only; a new list never sets it.
    if (!moreonserver_) return true;
    GWLogMsg(GWL_Warn, "BrowsePLTracks::%s - the list does not hold the whole playlist", op);
    return false;
}

void BrowsePLTracks::Invalidate() {
    std::cerr << "BrowsePLTracks::Invalidate unimplemented" << std::endl;
}

// Numbers are 1-based positions: after the second of three entries is erased, the other two become
// 1 and 2.
void BrowsePLTracks::renumberAll_() {
    for (size_t i = 0; i < tracks_.size(); ++i) tracks_[i].num = static_cast<uint32_t>(i + 1);
}

// ---- loading

int BrowsePLTracks::resynch() {
    // A load, addition or write that is still running refuses the request, so two requests never
    // fill fetch_ at once.
    if ((status_ != BPLT_Ready && status_ != BPLT_UnInit) || !gw_) return -1;
    const GW_refct hold(this);  // the listener may let go when notified
    status_ = BPLT_Load;        // before the send: a fast reply must find the load outstanding
    // Cleared so that nothing from an earlier fetch is left in the buffer this request fills.
    fetch_.clear();
    notifyListChanged_();
    auto* cmd = new RcCmd_SEARCH_MEDIA_TRACK(gw_, muid, kw_PLAYLIST, &fetch_, true, 1, kMaxTracks, this, 0);
    cmd->setCallback(MakeCallBack(this, &BrowsePLTracks::ack_RcCmd_SEARCH_MEDIA_TRACK_load));
    // The id returned matches the tid that BGCB_ack_iter later reports for this load.
    const int id = gw_->getCmdGateway()->nextCmdId();
    cmd->setId(id);
    gw_->getCmdGateway()->SendPkt(cmd);
    return id;
}

void BrowsePLTracks::ack_RcCmd_SEARCH_MEDIA_TRACK_load(RcCmd_SEARCH_MEDIA_TRACK* cmd, GWCmdResult& r) {
    if (r.code == GWCmdResult::OK) {
        // The cursor is clamped into the new list: indx_ 7 over 5 loaded tracks becomes 4, and an
        // empty list gives last -1, which the second check raises to 0.
        tracks_ = fetch_;
        renumberAll_();
        const int last = static_cast<int>(tracks_.size()) - 1;
        if (indx_ > last) indx_ = last;
        if (indx_ < 0) indx_ = 0;
        modified_ = false;
        status_ = BPLT_Ready;
        // A playlist longer than the reply, for example 150 tracks with 100 loaded, sets this, and
        // writableFor_ then refuses flush and every addition.
        moreonserver_ = !cmd->eof();
    } else {
        // A failed load leaves the list empty and unloaded, so only resynch or Delete are accepted
        // next.
        status_ = BPLT_UnInit;
        tracks_.clear();
        indx_ = 0;
    }
    GWLogMsg(GWL_Debug, "BrowsePLTracks::ack_RcCmd_SEARCH_MEDIA_TRACK_load - status_ %s callback_ %p",
             bpltStateToString(status_).c_str(), static_cast<void*>(callback_));
    // The result argument is BCI_OK in both branches; the load's own code is in r.
    if (callback_) callback_->BGCB_ack_iter(cmd->id(), BCI_RESYNCH, BCI_OK, r);
    notifyListChanged_();
    GWLogMsg(GWL_Debug, "BrowsePLTracks::ack_RcCmd_SEARCH_MEDIA_TRACK_load done callback");
}

// ---- local edits

bool BrowsePLTracks::Delete() {
    // BPLT_UnInit is let through here, but its list is empty, so the index check below refuses the
    // request.
    if (status_ != BPLT_Ready && status_ != BPLT_UnInit) return readyFor_("Delete");
    const GW_refct hold(this);  // the listener may let go when notified
    const int size = static_cast<int>(tracks_.size());
    if (indx_ < 0 || indx_ >= size) {
        GWLogMsg(GWL_Warn, "BrowsePLTracks::Delete - indx_ %i size %i", indx_, size);
        return false;
    }
    tracks_.erase(tracks_.begin() + indx_);
    // The cursor stays on the entry that follows the erased one, or on the new last entry when the
    // erased one was last: with 3 entries and indx_ 2 it goes to 1, and with 1 entry and indx_ 0
    // it goes to -1.
    if (indx_ >= size - 1) indx_ = size - 2;  // -1 once the list is empty
    renumberAll_();
    notifyListChanged_();
    modified_ = true;
    return true;
}

bool BrowsePLTracks::moveCurrent(uint32_t to) {
    const uint32_t size = static_cast<uint32_t>(tracks_.size());
    if (status_ != BPLT_Ready || indx_ < 0 || static_cast<uint32_t>(indx_) >= size || to >= size)
        return false;
    const GW_refct hold(this);  // the listener may let go when notified
    // The entry is copied before the erase, which would otherwise invalidate a reference to it.
    const BrowseItem moved = tracks_[indx_];
    tracks_.erase(tracks_.begin() + indx_);
    // The insert position counts in the shortened list: with 4 entries, moving from 0 to 3 inserts
    // at the end of the remaining 3, so the entry ends last.
    tracks_.insert(tracks_.begin() + to, moved);
    indx_ = static_cast<int>(to);
    renumberAll_();
    modified_ = true;
    notifyListChanged_();
    return true;
}

bool BrowsePLTracks::add_track(const BrowseItem& track) {
    if (!readyFor_("add_track")) return false;
    const GW_refct hold(this);  // the listener may let go when notified
    if (add_track_(track)) {
        modified_ = true;
        notifyListChanged_();
        return true;
    }
    // A full list is reported with tid 0, since no request was sent.
    GWCmdResult none(0, 0, "");
    if (callback_) callback_->BGCB_ack_iter(0, BCI_RESYNCH, BCI_ListFull, none);
    return false;
}

bool BrowsePLTracks::add_track_(const BrowseItem& track) {
    const int size = static_cast<int>(tracks_.size());
    if (size >= kMaxTracks) {
        GWLogMsg(GWL_Debug, "BrowsePLTracks::add_track_ - size %i max %i", size, kMaxTracks);
        return false;
    }
    const int last = size - 1;
    // With an empty list or the cursor on the last entry, the track is appended and numbered
    // size+1, so there is no need to renumber.
    if (size == 0 || indx_ == last) {
        tracks_.push_back(track);
        tracks_.back().num = static_cast<uint32_t>(size + 1);
    } else if (indx_ < last) {
        tracks_.insert(tracks_.begin() + (indx_ + 1), track);
        renumberAll_();
    } else {
        GWLogMsg(GWL_Warn, "BrowsePLTracks::add_track_ - indx_ %i size %i", indx_, size);
        return false;
    }
    ++indx_;
    // The cursor moves to the new entry. On an empty list, indx_ 0 would become 1, and the clamp
    // brings it back to 0.
    if (indx_ > last + 1) indx_ = last + 1;
    return true;
}

void BrowsePLTracks::rename(const std::string& name) {
    // The local name changes at once, whatever the server's reply turns out to be.
    name_ = name;
    if (gw_) gw_->getBrowseGateway()->alterPlaylist(muid, name);
}

// ---- writing back

int BrowsePLTracks::flush() {
    if (!writableFor_("flush") || !gw_) return -1;
    const GW_refct hold(this);  // the listener may let go when notified
    // The playlist is deleted instead of written, and muid is reset to 0 so that a later flush
    // creates a new playlist by name. The status stays BPLT_Ready, and the delete's id is
    // returned.
    if (deletewhenempty_ && tracks_.empty()) {
        GWLogMsg(GWL_Debug, "BrowsePLTracks::flush - list empty !");
        modified_ = false;
        const int id = gw_->getBrowseGateway()->deletePlaylist(muid);
        muid = 0;
        return id;
    }
    status_ = BPLT_Flush;  // before the send: a fast reply must find the write outstanding
    // The ids go in list order, so the server copy takes the local order.
    auto ids = std::make_shared<std::vector<uint32_t>>();
    for (const BrowseItem& t : tracks_) ids->push_back(t.id);
    RcCmd_SEARCH_COMMIT_ID* cmd;
    // The constructor depends on what is known: an existing playlist by id, a new one by name, or
    // a new one with neither.
    if (muid != 0)
        cmd = new RcCmd_SEARCH_COMMIT_ID(gw_, this, muid, ids, 0, true, this);
    else if (!name_.empty())
        cmd = new RcCmd_SEARCH_COMMIT_ID(gw_, this, name_, ids, true, this);
    else
        cmd = new RcCmd_SEARCH_COMMIT_ID(gw_, this, ids, this);
    const int id = gw_->getCmdGateway()->nextCmdId();
    cmd->setId(id);
    // The listener is told after the state has become BPLT_Flush, so it sees the list as pending.
    notifyListChanged_();
    GWLogMsg(GWL_Warn, "BrowsePLTracks::flush this %p", static_cast<void*>(this));
    gw_->getCmdGateway()->SendPkt(cmd);
    return id;
}

void BrowsePLTracks::ack_SEARCH_COMMIT_ID(RcCmd_SEARCH_COMMIT_ID* cmd, GWCmdResult r) {
    if (r.code == GWCmdResult::OK) {
        // After a successful write the list takes the id the command reports, which is how a new
        // playlist gets its muid.
        muid = cmd->playlistId();
        if (!cmd->name().empty()) name_ = cmd->name();
        modified_ = false;
    } else if (cmd->playlistId() != 0) {
        muid = cmd->playlistId();  // a write that failed after its first chunk made the playlist
    }
    // modified_ stays true after a failure, so the list still counts as holding changes that are
    // not on the server.
    status_ = BPLT_Ready;
    if (callback_) callback_->BGCB_ack_iter(cmd->id(), BCI_RESYNCH, BCI_OK, r);
    notifyListChanged_();
    GWLogMsg(GWL_Debug, "BrowsePLTracks::ack_SEARCH_COMMIT_ID pltracks_done cb");
}
