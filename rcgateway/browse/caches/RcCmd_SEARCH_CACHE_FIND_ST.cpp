/*
 * Builds a find request by start text and/or name, and reads its reply. After the marker, that
 * reply may list its parameters in any order.
 */
#include "RcCmd_SEARCH_CACHE_FIND_ST.h"

#include "GWLog.h"
#include "RcKeywords.h"
#include "RcText.h"
#include "SearchCacheReply.h"

using namespace RcKeywords;

RcCmd_SEARCH_CACHE_FIND_ST::RcCmd_SEARCH_CACHE_FIND_ST(GW_rctr* owner, const std::string& marker,
                                                       const std::string& start, int direction,
                                                       const std::string& name, bool wantCount)
    : RcCmdOwnerCB(kw_SEARCH, ServerDestId, owner) {
    Packet& p = getPacket();
    p.AddParam(kw_CACHE, "");
    p.AddParam(kw_FIND, "");
    p.AddParam(kw_MARKER, marker);
    // Empty name and start are left out, so a request with neither names only the marker; with
    // wantCount it also asks for FOR.
    if (!name.empty()) p.AddParam(kw_NAME, name);
    if (!start.empty()) p.AddParam(kw_START, start);
    if (direction == 1) p.AddParam(kw_NEXT, "");
    if (direction == 2) p.AddParam(kw_PREV, "");
    if (wantCount) p.AddParam(kw_FOR, "");
}

bool RcCmd_SEARCH_CACHE_FIND_ST::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    int i = readSearchCachePrefix(ack, kw_FIND, ok);
    marker_ = ack.GetParamValueIfTag(kw_MARKER, i, &ok);
    if (!ok) return false;
    // Echoed START, NAME, PREV and NEXT are skipped. FROM gives the position and FOR the match
    // count. NONE sets both to 0, whereas the by-id find reports -1. An unknown tag is logged and
    // fails the whole reply, but the loop keeps reading so that each unknown tag is logged.
    for (++i; i <= ack.NumParams(); ++i) {
        std::string tag, value;
        ack.GetParam(i, &tag, &value);
        if (tag == kw_START || tag == kw_NAME || tag == kw_PREV || tag == kw_NEXT) continue;
        if (tag == kw_FROM) {
            position_ = rcAtoi(value);
        } else if (tag == kw_FOR) {
            matchCount_ = rcAtoU32(value);
        } else if (tag == kw_NONE) {
            position_ = 0;
            matchCount_ = 0;
        } else {
            GWLogMsg(GWL_Warn, "RcCmd_SEARCH_CACHE_FIND_ST::HandleAck_OK unexpected Param %s", tag.c_str());
            ok = false;
        }
    }
    // A failed reply returns false without calling back, though position_ and matchCount_ may
    // already hold values read from it.
    if (!ok) return false;
    docallback_(r);
    return true;
}
