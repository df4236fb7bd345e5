/*
 * Lists the encoding ids of one class. The OK reply's ID parameters from position 3 on are
 * appended to ids, other tags are logged and skipped, and the callback runs.
 */
#include "RcCmd_STATUS_COMPR.h"

#include "GWLog.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_STATUS_COMPR::RcCmd_STATUS_COMPR(GW_rctr* composite, const std::string& encodingClass)
    : RcCmdOwnerCB<RcCmd_STATUS_COMPR>(kw_STATUS, ServerDestId, composite) {
    getPacket().AddParam(kw_COMPR, encodingClass);
}

bool RcCmd_STATUS_COMPR::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    if (ack.GetParamTag(2) != kw_COMPR) return false;
    for (int i = 3; i <= ack.NumParams(); ++i) {
        std::string tag, value;
        ack.GetParam(i, &tag, &value);
        if (tag == kw_ID) {
            // A repeated ID in one reply is kept as a second entry.
            ids.push_back(rcAtoi(value));
        } else {
            GWLogMsg(GWL_Warn, "RcCmd_STATUS_COMPR::HandleAck_OK unexpected param %s", tag.c_str());
        }
    }
    docallback_(result);
    return true;
}
