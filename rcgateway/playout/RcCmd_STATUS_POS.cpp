/*
 * Sends STATUS POS and builds the position from the POS text plus the optional MSECS, turned into
 * microseconds.
 */
#include "RcCmd_STATUS_POS.h"

#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_STATUS_POS::RcCmd_STATUS_POS(const std::string& dest) : RcCmdTmplCB(kw_STATUS, dest) {
    getPacket().AddParam(kw_POS, "");
}

bool RcCmd_STATUS_POS::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    const std::string text = ack.GetParamValueIfTag(kw_POS, 2, &ok);
    if (!ok) return false;
    bool msecsOk = true;  // MSECS is optional
    const int msecs = ack.GetParamIntIfTag(kw_MSECS, 3, &msecsOk);
    // For example, MSECS 250 gives 250000 microseconds. Without MSECS at parameter 3, the fraction
    // is 0.
    position_ = RcHMS(text, msecsOk ? static_cast<unsigned>(msecs) * 1000u : 0u);
    docallback_(r);
    return true;
}
