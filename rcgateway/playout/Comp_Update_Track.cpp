/*
 * Runs the track gathering as one reference-counted composite. start sends SEARCH TRACK, STATUS
 * TRACK and STATUS PLAY together. Each acknowledgement copies its part into tdata_ and adds to
 * steps_, and complete_ calls the owner's callback when steps_ reaches kSteps or on the first
 * failure. For servers below 1.4, SEARCH TRACK brings no album, so its acknowledgement may send
 * SEARCH MEDIA.
 */
#include "Comp_Update_Track.h"

#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "RcCmd_SEARCH_MEDIA.h"
#include "RcCmd_SEARCH_TRACK.h"
#include "RcCmd_STATUS_PLAY.h"
#include "RcCmd_STATUS_TRACK.h"
#include "RcKeywords.h"

namespace {
// The name of an artist or genre playlist begins with this marker.
const std::string kArtGenMarker("\xFF\xFF\xFF\xFF", 4);
// Kept as a static string so destFor_ can return a reference to it.
const std::string kServer(ServerDestId);

template <typename Cmd>
void sendStep(GatewayBase* gateway, Cmd* cmd, Comp_Update_Track* owner,
              void (Comp_Update_Track::*ack)(Cmd*, GWCmdResult&), const char* line) {
    cmd->setCallback(MakeCallBack(owner, ack));
    gateway->getCmdGateway()->SendPkt(cmd);
    GWLogMsg(GWL_Debug, "%s", line);
}
}  // namespace

Comp_Update_Track::Comp_Update_Track(GatewayBase* gateway, const std::string& zone, const TrackData* initial)
    : gateway_(gateway), zone_(zone), m_use_search_media_id(gateway->serverVersion() < RcVersion(1, 4)) {
    GWLogMsg(GWL_Debug, "Comp_Update_Track ctor - obj %p m_use_search_media_id %i", static_cast<void*>(this),
             m_use_search_media_id ? 1 : 0);
    if (initial) tdata_ = *initial;
}

Comp_Update_Track::~Comp_Update_Track() {
    GWLogMsg(GWL_Debug, "Comp_Update_Track dtor - obj %p", static_cast<void*>(this));
}

void Comp_Update_Track::start() {
    // Cleared before any send, because a reply can arrive on the receive thread as soon as its
    // command is out.
    steps_ = 0;
    ++refct;  // survive the sends below
    send_search_track(0);
    send_status_track();
    send_status_play();
    Release();
}

const std::string& Comp_Update_Track::destFor_(uint32_t id) const {
    // A nonzero id goes to the server destination and id 0 goes to the zone; start and the album
    // step both pass 0.
    return id != 0 ? kServer : zone_;
}

void Comp_Update_Track::send_search_track(uint32_t id) {
    sendStep(gateway_, new RcCmd_SEARCH_TRACK(id, !m_use_search_media_id, this, destFor_(id)), this,
             &Comp_Update_Track::ack_SEARCH_TRACK, "Comp_Update_Track :: sent search_track command");
}

void Comp_Update_Track::send_status_track() {
    sendStep(gateway_, new RcCmd_STATUS_TRACK(zone_, this), this, &Comp_Update_Track::ack_STATUS_TRACK,
             "Comp_Update_Track :: sent status_track command");
}

void Comp_Update_Track::send_status_play() {
    sendStep(gateway_, new RcCmd_STATUS_PLAY(zone_, this), this, &Comp_Update_Track::ack_STATUS_PLAY,
             "Comp_Update_Track :: sent status_play command");
}

void Comp_Update_Track::send_search_media(uint32_t id) {
    sendStep(gateway_, new RcCmd_SEARCH_MEDIA(id, this, destFor_(id)), this,
             &Comp_Update_Track::ack_SEARCH_MEDIA, "Comp_Update_Track :: sent search_media command");
}

void Comp_Update_Track::ack_SEARCH_TRACK(RcCmd_SEARCH_TRACK* cmd, GWCmdResult& r) {
    if (r.code != GWCmdResult::OK) return stepFailed_(r);
    tdata_.TID = static_cast<int>(cmd->track().id);
    tdata_.TType = cmd->type();
    tdata_.TName = cmd->track().name;
    tdata_.TArtist = cmd->artist();
    tdata_.TLen = cmd->length();
    const int albumId = static_cast<int>(cmd->album().id);
    // From 1.4 on, the reply carries the album, so the track and album steps both count here.
    if (!m_use_search_media_id) {
        tdata_.MID = albumId;
        tdata_.MName = cmd->album().name;
        tdata_.MArtist = cmd->album().artist;
        tdata_.MGenre = cmd->album().genre;
        return stepsDone_(2, r);  // the track and its album
    }
    ++steps_;
    // SEARCH MEDIA is sent only when the album differs from the one already in tdata_, for example
    // from the initial data; an unchanged album keeps its texts and counts as done below. After a
    // failure, steps_ is at kFailed or above, so no request follows.
    if (albumId != tdata_.MID && steps_ < kSteps) {
        tdata_.MID = albumId;
        send_search_media(0);  // the album step counts when its reply comes
        return;
    }
    tdata_.MID = albumId;
    stepsDone_(1, r);
}

void Comp_Update_Track::ack_STATUS_TRACK(RcCmd_STATUS_TRACK* cmd, GWCmdResult& r) {
    if (r.code != GWCmdResult::OK) return stepFailed_(r);
    tdata_.TPNum = cmd->num();
    tdata_.TOrigNum = cmd->orig();
    stepsDone_(1, r);
}

void Comp_Update_Track::ack_SEARCH_MEDIA(RcCmd_SEARCH_MEDIA* cmd, GWCmdResult& r) {
    if (r.code != GWCmdResult::OK) return stepFailed_(r);
    tdata_.MName = cmd->name();
    tdata_.MArtist = cmd->artist();
    tdata_.MGenre = cmd->genre();
    stepsDone_(1, r);
}

void Comp_Update_Track::ack_STATUS_PLAY(RcCmd_STATUS_PLAY* cmd, GWCmdResult& r) {
    if (r.code != GWCmdResult::OK) return stepFailed_(r);
    tdata_.PType = cmd->type();
    tdata_.PID = cmd->itemId();
    tdata_.PTotal = cmd->total();
    tdata_.PLen = cmd->length();
    // A name shorter than the marker never matches; a matching name is not kept as PName.
    if (cmd->name().compare(0, kArtGenMarker.size(), kArtGenMarker) == 0) {
        tdata_.PName.clear();
        tdata_.isArtistGenrePlaylist = true;
    } else {
        tdata_.PName = cmd->name();
    }
    tdata_.PArtist = cmd->artist();
    stepsDone_(1, r);
}

void Comp_Update_Track::stepsDone_(int n, GWCmdResult& r) {
    steps_ += n;
    // Only the exact count calls back. For example, 3 steps plus 1 reaches 4 and calls back.
    if (steps_ == kSteps) complete_(r);
}

void Comp_Update_Track::stepFailed_(GWCmdResult& r) {
    if (steps_ >= kSteps) return;  // at most one callback: it was made (done, or failed before)
    // kFailed stays at or above kSteps whatever later acknowledgements add, so no later step or
    // failure calls back again.
    steps_ = kFailed;
    complete_(r);
}

void Comp_Update_Track::complete_(GWCmdResult& r) {
    // With no callback set, the result is dropped.
    if (callback_) (*callback_)(this, r);
}
