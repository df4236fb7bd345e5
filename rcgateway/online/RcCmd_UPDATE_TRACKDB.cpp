/*
 * Builds an ONLINE UPDATE TRACKDB request and reads the total, failed and left album counts from
 * every reply kind: at parameter 2 for OK, and one place later for ERROR or WARNING. It then hands
 * the command and its result straight to the NetGateway.
 */
#include "RcCmd_UPDATE_TRACKDB.h"

#include "GWLog.h"
#include "NetGateway.h"
#include "ParamHelpers.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_UPDATE_TRACKDB::RcCmd_UPDATE_TRACKDB(NetGateway* gateway)
    : RcCmdTmpl(kw_ONLINE, ServerDestId), gateway_(gateway) {
    getPacket().AddParam(kw_UPDATE, "");
    getPacket().AddParam(kw_TRACKDB, "");
}

void RcCmd_UPDATE_TRACKDB::docallback_(GWCmdResult& r) {
    // Overridden so the result reaches the gateway directly, with no callback object to set.
    gateway_->ack_UPDATE_TRACKDB(this, r);
}

bool RcCmd_UPDATE_TRACKDB::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    return readCounts_(ack, 2, r);
}

bool RcCmd_UPDATE_TRACKDB::HandleAck_Error(Packet& ack, GWCmdResult& r) {
    return readCounts_(ack, 3, r);
}

bool RcCmd_UPDATE_TRACKDB::HandleAck_Warn(Packet& ack, GWCmdResult& r) {
    return readCounts_(ack, 3, r);
}

bool RcCmd_UPDATE_TRACKDB::readCounts_(Packet& ack, int first, GWCmdResult& r) {
    // A reply whose count parameter is not TOTAL is refused: nothing is read and no callback is
    // made.
    if (ack.GetParamTag(first) != kw_TOTAL) return false;
    readTagged(ack, first, {{kw_TOTAL, &total_}, {kw_FAILED, &failed_}, {kw_LEFT, &left_}},
               "RcCmd_UPDATE_TRACKDB::HandleAck_ - unexpected parameter %s");
    docallback_(r);
    return true;
}
