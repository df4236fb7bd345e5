/*
 * Builds a STATUS request with an empty FREE parameter, reads FREE and MAX from a positive reply,
 * and only then reports to the browse gateway.
 */
#include "RcCmd_STATUS_FREE.h"

#include "BrowseGateway.h"
#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_STATUS_FREE::RcCmd_STATUS_FREE(BrowseGateway* gateway)
    : RcCmdTmpl(kw_STATUS, ServerDestId), gateway_(gateway) {
    Packet& p = getPacket();
    p.AddParam(kw_FREE, "");
}

void RcCmd_STATUS_FREE::docallback_(GWCmdResult& r) {
    if (gateway_) gateway_->ACK_STATUS_FREE(this, r);
}

bool RcCmd_STATUS_FREE::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    // Both reads share ok, so a FREE or MAX missing at its position fails the whole reply and
    // skips the callback.
    free_ = ack.GetParamU32IfTag(kw_FREE, 2, &ok);
    max_ = ack.GetParamU32IfTag(kw_MAX, 3, &ok);
    if (!ok) return false;
    docallback_(r);
    return true;
}
