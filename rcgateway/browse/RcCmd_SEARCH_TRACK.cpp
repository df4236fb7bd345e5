/*
 * Requests one track's details and, with FULL, its album's too. It reads them from fixed positions
 * in the OK reply. Each IfTag read checks the tag at its position, and any mismatch turns the
 * whole reply into an unreadable-reply failure instead of a partly filled answer.
 */
#include "RcCmd_SEARCH_TRACK.h"

#include "RcKeywords.h"
#include "RcLocalError.h"
#include "RcText.h"

using namespace RcKeywords;

namespace {
std::string idText(uint32_t id) {
    return id == 0 ? std::string() : std::to_string(id);
}
}  // namespace

RcCmd_SEARCH_TRACK::RcCmd_SEARCH_TRACK(uint32_t trackId, bool full, GW_rctr* owner, const std::string& destId)
    : RcCmdOwnerCB(kw_SEARCH, destId, owner), full_(full) {
    Packet& p = getPacket();
    p.AddParam(kw_TRACK, "");
    // A trackId of 0 sends ID with an empty value.
    p.AddParam(kw_ID, idText(trackId));
    if (full) p.AddParam(kw_FULL, "");
}

bool RcCmd_SEARCH_TRACK::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    track_.id = ack.GetParamU32IfTag(kw_ID, 2, &ok);
    type_ = ack.GetParamValueIfTag(kw_TYPE, 3, &ok);
    length_ = RcHMS(ack.GetParamValueIfTag(kw_LEN, 4, &ok), 0);
    // COMPR is optional: its absence is no failure.
    bool comprOk = ok;
    int compr = ack.GetParamIntIfTag(kw_COMPR, 5, &comprOk);
    // A missing COMPR gives 0, so compr_ is -1 only until a reply has been read.
    compr_ = comprOk ? compr : 0;
    // Without COMPR every later field moves one place down: NAME is at 6 with COMPR and at 5
    // without.
    int p = comprOk ? 6 : 5;
    track_.name = ack.GetParamValueIfTag(kw_NAME, p, &ok);
    artist_ = ack.GetParamValueIfTag(kw_ARTIST, p + 1, &ok);
    album_.id = rcAtoU32(ack.GetParamValueIfTags(kw_MEDIA, kw_ID, p + 2, &ok));
    if (full_) {
        // The MEDIA ID pair starts at p + 2, so the album fields begin at p + 4; with COMPR
        // present, LEN is at 10 and GENRE at 15.
        albumLength_ = RcHMS(ack.GetParamValueIfTag(kw_LEN, p + 4, &ok), 0);
        album_.num = ack.GetParamU32IfTag(kw_NUM, p + 5, &ok);
        total_ = ack.GetParamU32IfTag(kw_TOTAL, p + 6, &ok);
        album_.name = ack.GetParamValueIfTag(kw_NAME, p + 7, &ok);
        album_.artist = ack.GetParamValueIfTag(kw_ARTIST, p + 8, &ok);
        album_.genre = ack.GetParamValueIfTag(kw_GENRE, p + 9, &ok);
    }
    if (ok) {
        docallback_(r);
    } else {
        // An unreadable reply is no answer: its fields would pass for a track without audio.
        GWCmdResult failed = unreadableReplyResult("SEARCH TRACK");
        docallback_(failed);
    }
    return ok;
}
