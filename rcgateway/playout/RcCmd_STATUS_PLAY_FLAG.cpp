/*
 * Sends STATUS PLAY FLAG and reads the RANDOM and REPEAT words of the reply as ON/OFF into two
 * flags.
 */
#include "RcCmd_STATUS_PLAY_FLAG.h"

#include "GWLog.h"
#include "ParamHelpers.h"
#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_STATUS_PLAY_FLAG::RcCmd_STATUS_PLAY_FLAG(const std::string& dest) : RcCmdTmplCB(kw_STATUS, dest) {
    getPacket().AddParam(kw_PLAY, "");
    getPacket().AddParam(kw_FLAG, "");
}

bool RcCmd_STATUS_PLAY_FLAG::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    // The PLAY and FLAG values are not used; these reads only check that the tags sit at
    // parameters 2 and 3, and clear ok otherwise.
    ack.GetParamValueIfTag(kw_PLAY, 2, &ok);
    ack.GetParamValueIfTag(kw_FLAG, 3, &ok);
    if (!parseOnOff(ack.GetParamValueIfTag(kw_RANDOM, 4, &ok), random_))
        GWLogMsg(GWL_Warn, "RcCmd_STATUS_PLAY_FLAG::HandleAck_OK -failed to parse <RANDOM>{ON|OFF}");
    if (!parseOnOff(ack.GetParamValueIfTag(kw_REPEAT, 5, &ok), repeat_))
        GWLogMsg(GWL_Warn, "RcCmd_STATUS_PLAY_FLAG::HandleAck_OK -failed to parse <REPEAT>{ON|OFF}");
    // A word that fails to parse is only logged. Only a misplaced tag refuses the reply, and then
    // no callback is made.
    if (ok) docallback_(r);
    return ok;
}
