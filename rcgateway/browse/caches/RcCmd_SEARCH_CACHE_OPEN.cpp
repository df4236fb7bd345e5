/*
 * Builds the OPEN request for one list name and reads the marker and the entry count from its
 * reply.
 */
#include "RcCmd_SEARCH_CACHE_OPEN.h"

#include "RcKeywords.h"
#include "SearchCacheReply.h"

using namespace RcKeywords;

RcCmd_SEARCH_CACHE_OPEN::RcCmd_SEARCH_CACHE_OPEN(const std::string& listName, GW_rctr* owner)
    : RcCmdOwnerCB(kw_SEARCH, ServerDestId, owner) {
    Packet& p = getPacket();
    p.AddParam(kw_CACHE, "");
    p.AddParam(kw_OPEN, listName);
}

// MARKER and COUNT must follow the prefix in that order. Otherwise false is returned before the
// callback and both fields keep their earlier values.
bool RcCmd_SEARCH_CACHE_OPEN::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    int i = readSearchCachePrefix(ack, kw_OPEN, ok);
    std::string marker = ack.GetParamValueIfTag(kw_MARKER, i, &ok);
    int count = ack.GetParamIntIfTag(kw_COUNT, i + 1, &ok);
    if (!ok) return false;
    marker_ = marker;
    count_ = count;
    docallback_(r);
    return true;
}
