/*
 * Builds a DELETE packet of the kind and ID, and hands the OK reply to the callback without
 * reading it.
 */
#include "RcCmd_DELETE_ID.h"

#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_DELETE_ID::RcCmd_DELETE_ID(uint32_t id, const std::string& kind, bool withTracks, GW_rctr* owner)
    : RcCmdOwnerCB(kw_DELETE, ServerDestId, owner) {
    Packet& p = getPacket();
    p.AddParam(kind, "");
    p.AddParam(kw_ID, std::to_string(id));
    // TRACK is added only to a MEDIA delete; withTracks has no effect on the other kinds.
    if (kind == kw_MEDIA && withTracks) p.AddParam(kw_TRACK, "");
}

bool RcCmd_DELETE_ID::HandleAck_OK(Packet&, GWCmdResult& r) {
    docallback_(r);
    return true;
}
