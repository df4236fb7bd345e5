/*
 * Sends the pages of a search-cache listing. Each reply is parsed into the shared sink. Then
 * either the next page goes out as a new command, or the listing completes once through the
 * callback.
 */
#include "RcCmd_SEARCH_CACHE_LIST.h"

#include <cassert>

#include "CmdGateway.h"
#include "GatewayBase.h"
#include "RcKeywords.h"
#include "RcLocalError.h"
#include "SearchCacheReply.h"

using namespace RcKeywords;

RcCmd_SEARCH_CACHE_LIST::RcCmd_SEARCH_CACHE_LIST(GatewayBase* gw, GW_rctr* owner, GetCacheGenericList* sink,
                                                 const std::string& marker, bool fixed, uint32_t from,
                                                 uint32_t count, uint32_t done)
    : RcCmdOwnerCB(kw_SEARCH, ServerDestId, owner),
      sink_(sink),
      marker_(marker),
      fixed_(fixed),
      from_(from),
      count_(count),
      done_(done),
      sinkRef_(sink),
      gw_(gw) {
    Packet& p = getPacket();
    p.AddParam(kw_CACHE, "");
    p.AddParam(kw_LIST, "");
    p.AddParam(kw_MARKER, marker);
    // The page starts at from + done, and FROM is left out when that is 1. FOR asks for what
    // remains: from 5, count 20 and done 8 give FROM 13 FOR 12. A count of 0 sends no FOR.
    if (from + done != 1) p.AddParam(kw_FROM, std::to_string(from + done));
    if (count != 0 && count > done) p.AddParam(kw_FOR, std::to_string(count - done));
    if (fixed) p.AddParam(kw_FIXED, "");
}

bool RcCmd_SEARCH_CACHE_LIST::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    int i = readSearchCachePrefix(ack, kw_LIST, ok);
    replyMarker_ = ack.GetParamValueIfTag(kw_MARKER, i++, &ok);
    // FROM is checked only for its tag; its value is not kept.
    ack.GetParamIntIfTag(kw_FROM, i++, &ok);
    const uint32_t n = ack.GetParamU32IfTag(kw_FOR, i++, &ok);
    if (ok) ok = sink_->parse(ack, from_ + done_, n, i);
    if (ok && ack.GetParamTag(i) == kw_EOF) eof_ = true;

    if (!ok) {
        // An unreadable page ends the listing with a failure, never silently short.
        GWCmdResult failed = unreadablePageResult("SEARCH CACHE LIST", from_ + done_);
        docallback_(failed);
    } else if (!eof_ && n != 0 && done_ + n < count_) {
        sendNextPage_(done_ + n);
    } else {
        docallback_(r);
    }
    return ok;
}

bool RcCmd_SEARCH_CACHE_LIST::sendNextPage_(uint32_t done) {
    // Invariant: done entries have been delivered and fewer than count_, so the next page asks for
    // FROM from_ + done and FOR count_ - done > 0.
    assert(done < count_);
    auto* next = new RcCmd_SEARCH_CACHE_LIST(gw_, owner(), sink_, marker_, fixed_, from_, count_, done);
    // The follow-up gets a clone of the callback and this command's id, so the final completion
    // reaches the same listener under the same id.
    next->setCallback(callback() ? callback()->clone() : nullptr);
    next->setId(id());
    return gw_->getCmdGateway()->SendPkt(next);
}
