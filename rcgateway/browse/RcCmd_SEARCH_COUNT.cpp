/*
 * Builds a SEARCH COUNT packet from the caller's options. On an OK reply it stores the count and
 * tag the reply gives, and reports to its listener instead of a callback.
 */
#include "RcCmd_SEARCH_COUNT.h"

#include "ParamHelpers.h"
#include "RcKeywords.h"
#include "RcText.h"
#include "SearchCountCB.h"

using namespace RcKeywords;

RcCmd_SEARCH_COUNT::RcCmd_SEARCH_COUNT(SearchCountCB* listener, const std::string& source, int tag,
                                       const std::string& cat, const std::string& like,
                                       const std::string& matching, bool matchCase, bool recycle, bool save,
                                       GW_rctr* owner)
    : RcCmdTmpl(kw_SEARCH, ServerDestId), listener_(listener), owner_(owner) {
    Packet& p = getPacket();
    p.AddParam(kw_COUNT, "");
    // An empty source counts within an earlier result named by tag; a non-empty one, such as
    // TRACKDB, searches that source.
    if (!source.empty())
        p.AddParam(source, "");
    else
        p.AddParam(kw_TAG, tag);
    p.AddParam(kw_CAT, cat);
    // Each optional filter or flag is sent only when it is set.
    if (!like.empty()) p.AddParam(kw_LIKE, like);
    if (!matching.empty()) p.AddParam(kw_MATCHING, matching);
    if (matchCase) p.AddParam(kw_CASE, "");
    if (recycle) p.AddParam(kw_RECYCLE, "");
    if (save) p.AddParam(kw_SAVE, "");
}

void RcCmd_SEARCH_COUNT::docallback_(GWCmdResult& r) {
    // With a null listener the result is dropped.
    if (listener_) listener_->ack_SEARCH_COUNT(this, r);
}

bool RcCmd_SEARCH_COUNT::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    // The second parameter must be COUNT, else the reply is rejected with no report; readTagged
    // then reads COUNT and TAG from there into count_ and tag_.
    if (ack.GetParamTag(2) != kw_COUNT) return false;
    readTagged(ack, 2, {{kw_COUNT, &count_}, {kw_TAG, &tag_}}, nullptr);
    docallback_(r);
    return true;
}
