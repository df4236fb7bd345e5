/*
 * Requests one page of an album's or playlist's tracks and appends the parsed entries to the
 * caller's vector. Further pages are chained until the listing is done. from_ and count_ stay
 * fixed across the chain, while offset_ grows by each page's FOR count and decides both the next
 * FROM and when to stop.
 */
#include "RcCmd_SEARCH_MEDIA_TRACK.h"

#include <cassert>

#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "RcKeywords.h"
#include "RcLocalError.h"

using namespace RcKeywords;

RcCmd_SEARCH_MEDIA_TRACK::RcCmd_SEARCH_MEDIA_TRACK(GatewayBase* gw, uint32_t id, const std::string& kind,
                                                   std::vector<BrowseItem>* entries, bool none, uint32_t from,
                                                   uint32_t count, GW_rctr* owner, uint32_t offset)
    : RcCmdOwnerCB(kw_SEARCH, ServerDestId, owner),
      entries_(entries),
      gw_(gw),
      id_(id),
      kind_(kind),
      none_(none),
      from_(from),
      count_(count),
      offset_(offset) {
    Packet& p = getPacket();
    p.AddParam(kind, "");
    p.AddParam(kw_ID, std::to_string(id));
    p.AddParam(kw_TRACK, "");
    // Each page continues where the earlier ones stopped: from 0, count 100 and offset 40 ask for
    // FROM 40 FOR 60.
    p.AddParam(kw_FROM, std::to_string(from + offset));
    p.AddParam(kw_FOR, std::to_string(count - offset));
    if (none) p.AddParam(kw_NONE, "");
}

bool RcCmd_SEARCH_MEDIA_TRACK::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    // pageFrom is the position this page asked for, and is reported if the page cannot be read.
    const uint32_t pageFrom = from_ + offset_;
    bool ok = true;
    // From the second parameter on, the reply is read as SEARCH, the kind, ID, TRACK, FROM, FOR
    // and an optional NONE; the entries follow them.
    int i = 2;
    ack.GetParamValueIfTag(kw_SEARCH, i, &ok);
    if (ok) ack.GetParamValueIfTag(kind_, ++i, &ok);
    ++i;
    const uint32_t got = ack.GetParamU32IfTag(kw_ID, i++, &ok);
    // An ID other than the one asked for makes the page unreadable.
    if (ok && got != id_) {
        GWLogMsg(GWL_Warn, "RcCmd_SEARCH_MEDIA_TRACK::HandleAck_OK mediaid %i != id_ %i",
                 static_cast<int>(got), static_cast<int>(id_));
        ok = false;
    }
    if (ok) ack.GetParamValueIfTag(kw_TRACK, i++, &ok);
    ack.GetParamIntIfTag(kw_FROM, i++, &ok);
    const uint32_t n = ack.GetParamU32IfTag(kw_FOR, i++, &ok);
    if (ack.GetParamTag(i) == kw_NONE) ++i;
    // Album and playlist entries are parsed as different record kinds; any other kind uses 0.
    const int recordKind = kind_ == kw_MEDIA ? LT_ALBUMTRACKS : kind_ == kw_PLAYLIST ? LT_PLTRACKS : 0;
    for (uint32_t k = 0; ok && k < n; ++k) {
        BrowseItem item;
        ok = BrowseItem::parse(recordKind, item, ack, i);
        if (ok) entries_->push_back(item);
    }
    if (ok && ack.GetParamTag(i) == kw_EOF) eof_ = true;
    offset_ += n;

    if (!ok) {
        // An unreadable page ends the listing with a failure, never silently short.
        GWCmdResult failed = unreadablePageResult(kw_SEARCH + std::string(" ") + kind_ + " TRACK", pageFrom);
        docallback_(failed);
    } else if (eof_ || offset_ >= count_ || n == 0) {
        docallback_(r);
    } else {
        sendNextPage_();
    }
    // Returns false for an unreadable page, after the failure has already gone to the callback.
    return ok;
}

bool RcCmd_SEARCH_MEDIA_TRACK::sendNextPage_() {
    // Invariant: offset_ entries have arrived and fewer than count_, so the next page asks for
    // FROM from_ + offset_ and FOR count_ - offset_ > 0.
    assert(offset_ < count_);
    auto* next =
        new RcCmd_SEARCH_MEDIA_TRACK(gw_, id_, kind_, entries_, none_, from_, count_, owner(), offset_);
    // The next command gets its own clone of the callback and keeps this one's command id and
    // owner, so the caller sees a single listing.
    next->setCallback(callback() ? callback()->clone() : nullptr);
    next->setId(id());
    return gw_->getCmdGateway()->SendPkt(next);
}
