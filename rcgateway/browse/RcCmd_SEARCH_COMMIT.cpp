/*
 * Builds a SEARCH COMMIT packet of COMMIT, TAG, SPLIST, NAME, DELETE and REPLACE, and takes the
 * new playlist's id from the reply.
 */
#include "RcCmd_SEARCH_COMMIT.h"

#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_SEARCH_COMMIT::RcCmd_SEARCH_COMMIT(int tag, const std::string& name, GW_rctr* owner)
    : RcCmdOwnerCB(kw_SEARCH, ServerDestId, owner) {
    Packet& p = getPacket();
    p.AddParam(kw_COMMIT, "");
    p.AddParam(kw_TAG, tag);
    p.AddParam(kw_SPLIST, "");
    p.AddParam(kw_NAME, name);
    p.AddParam(kw_DELETE, "");
    p.AddParam(kw_REPLACE, "");
}

bool RcCmd_SEARCH_COMMIT::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    // Scans from the first parameter and stops at the first ID; every OK reply completes, with
    // playlistId 0 when there is no ID.
    for (int i = 1; i <= ack.NumParams(); ++i) {
        if (ack.GetParamTag(i) != kw_ID) continue;
        playlistId_ = rcAtoU32(ack.GetParamValue(i));
        break;
    }
    docallback_(r);
    return true;
}
