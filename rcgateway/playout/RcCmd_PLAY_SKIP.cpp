/*
 * Builds a PLAY SKIP request, then reads the new position from either an OK or a WARNING reply
 * before firing the callback.
 */
#include "RcCmd_PLAY_SKIP.h"

#include "GWLog.h"
#include "RcHMS.h"
#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_PLAY_SKIP::RcCmd_PLAY_SKIP(const std::string& dest, int n, bool relative) : RcCmdTmplCB(kw_PLAY, dest) {
    getPacket().AddParam(kw_SKIP, "");
    // n is in seconds; REL makes it relative and ABS absolute.
    getPacket().AddParam(relative ? kw_REL : kw_ABS, n);
}

bool RcCmd_PLAY_SKIP::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    return readPosition_(ack, 2, r);
}

bool RcCmd_PLAY_SKIP::HandleAck_Warn(Packet& ack, GWCmdResult& r) {
    return readPosition_(ack, 3, r);
}

bool RcCmd_PLAY_SKIP::readPosition_(Packet& ack, int i, GWCmdResult& r) {
    std::string tag, value;
    ack.GetParam(i, &tag, &value);
    // Without POS at the expected index the reply is rejected and no callback fires.
    if (tag != kw_POS) {
        GWLogMsg(GWL_Warn, "RcCmd_PLAY_SKIP::HandleAck_ -unexpected parameter %s arg %s", tag.c_str(),
                 value.c_str());
        return false;
    }
    // Fractions of a second are dropped by the int conversion.
    position_ = static_cast<int>(RcHMS(value, 0).totalSeconds());
    docallback_(r);
    return true;
}
