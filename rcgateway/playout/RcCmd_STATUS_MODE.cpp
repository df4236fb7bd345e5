/*
 * Sends STATUS with a MODE parameter and maps the MODE word of the reply to a PlayState. Only a
 * missing MODE tag at parameter 2 refuses the reply.
 */
#include "RcCmd_STATUS_MODE.h"

#include "GWLog.h"
#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_STATUS_MODE::RcCmd_STATUS_MODE(const std::string& dest) : RcCmdTmplCB(kw_STATUS, dest) {
    getPacket().AddParam(kw_MODE, "");
}

bool RcCmd_STATUS_MODE::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    const std::string word = ack.GetParamValueIfTag(kw_MODE, 2, &ok);
    if (!ok) return false;
    if (word == kw_PLAY) {
        mode_ = PRS_Going;
    } else if (word == kw_PAUSE) {
        mode_ = PRS_Paused;
    } else if (word == kw_STOP) {
        const std::string next = ack.GetParamTag(3);  // its own test: never fails the reply
        mode_ = next == kw_DONE ? PRS_StoppedAtEnd : next == kw_UNSET ? PRS_Unset : PRS_Stopped;
    } else {
        // An unknown word is logged and leaves mode_ as it was, whether that is PRS_Unset or an
        // earlier result; the reply still completes.
        GWLogMsg(GWL_Warn, "RcCmd_STATUS_MODE::HandleAck_OK -failed to parse <MODE>{PLAY|PAUSE|STOP}");
    }
    docallback_(r);
    return true;
}
