/*
 * Builds the by-id find request and reads its reply: the marker, the id, then FROM with a position
 * or NONE.
 */
#include "RcCmd_SEARCH_CACHE_FIND_ID.h"

#include "RcKeywords.h"
#include "RcText.h"
#include "SearchCacheReply.h"

using namespace RcKeywords;

RcCmd_SEARCH_CACHE_FIND_ID::RcCmd_SEARCH_CACHE_FIND_ID(const std::string& marker, uint32_t id, GW_rctr* owner)
    : RcCmdOwnerCB(kw_SEARCH, ServerDestId, owner) {
    Packet& p = getPacket();
    p.AddParam(kw_CACHE, "");
    p.AddParam(kw_FIND, "");
    p.AddParam(kw_MARKER, marker);
    p.AddParam(kw_ID, std::to_string(id));
}

// The reply must carry MARKER, ID and then FROM or NONE, in that order. Any other shape returns
// false before the callback runs. The fields are stored only after the whole reply has been read,
// so a rejected reply leaves the earlier values in place.
bool RcCmd_SEARCH_CACHE_FIND_ID::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    int i = readSearchCachePrefix(ack, kw_FIND, ok);
    std::string marker = ack.GetParamValueIfTag(kw_MARKER, i, &ok);
    uint32_t id = ack.GetParamU32IfTag(kw_ID, i + 1, &ok);
    if (!ok) return false;
    const std::string tag = ack.GetParamTag(i + 2);
    if (tag == kw_FROM) {
        position_ = rcAtoi(ack.GetParamValue(i + 2));
    } else if (tag == kw_NONE) {
        position_ = -1;
    } else {
        return false;
    }
    marker_ = marker;
    replyId_ = id;
    docallback_(r);
    return true;
}
