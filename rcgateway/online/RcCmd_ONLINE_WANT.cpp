/*
 * Builds the ONLINE WANT request and hands OK and ERROR replies alike to its callback.
 */
#include "RcCmd_ONLINE_WANT.h"

#include "GWLog.h"
#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_ONLINE_WANT::RcCmd_ONLINE_WANT(bool wanted) : RcCmdTmpl(kw_ONLINE, ServerDestId), wanted_(wanted) {
    getPacket().AddParam(kw_WANT, "");
    getPacket().AddParam(wanted ? kw_ON : kw_OFF, "");
}

void RcCmd_ONLINE_WANT::docallback_(GWCmdResult& r) {
    if (callback_) (*callback_)(this, r);
}

bool RcCmd_ONLINE_WANT::HandleAck_OK(Packet&, GWCmdResult& r) {
    docallback_(r);
    return true;
}

// Both replies return true, so an ERROR still completes with a callback; a parameter 3 other than
// TYPE is only logged.
bool RcCmd_ONLINE_WANT::HandleAck_Error(Packet& ack, GWCmdResult& r) {
    std::string tag, value;
    ack.GetParam(3, &tag, &value);
    if (tag == kw_TYPE)
        errorType_ = value;
    else
        GWLogMsg(GWL_Warn, "RcCmd_ONLINE_WANT - unexpected param 3 %s argument %s", tag.c_str(),
                 value.c_str());
    docallback_(r);
    return true;
}
