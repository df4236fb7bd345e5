/*
 * Sends STATUS PLAY LEVEL and reads the level, balance, mute and fixed-level flag from parameters
 * 3 to 6 of the reply.
 */
#include "RcCmd_STATUS_PLAY_LEVEL.h"

#include "GWLog.h"
#include "ParamHelpers.h"
#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_STATUS_PLAY_LEVEL::RcCmd_STATUS_PLAY_LEVEL(const std::string& dest) : RcCmdTmplCB(kw_STATUS, dest) {
    getPacket().AddParam(kw_PLAY, "");
    getPacket().AddParam(kw_LEVEL, "");
}

bool RcCmd_STATUS_PLAY_LEVEL::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    // ok starts from the PLAY check, and each IfTag read below clears it on a misplaced tag. Every
    // field is still read, but any one bad tag refuses the reply.
    bool ok = ack.GetParamTag(2) == kw_PLAY;
    level_ = ack.GetParamIntIfTag(kw_LEVEL, 3, &ok);
    balance_ = ack.GetParamIntIfTag(kw_BALANCE, 4, &ok);
    const std::string mute = ack.GetParamValueIfTag(kw_MUTE, 5, &ok);
    if (!parseOnOff(mute, mute_))
        GWLogMsg(GWL_Warn, "RcCmd_STATUS_PLAY_LEVEL::HandleAck_OK - failed to parse <MUTE>{ON|OFF} `%s'",
                 mute.c_str());
    const std::string fixed = ack.GetParamValueIfTag(kw_FIXED, 6, &ok);
    // Only YES or NO changes fixed_. Any other word is logged and leaves fixed_ as it was, which
    // is true on a fresh command.
    if (fixed == val_YES || fixed == val_NO)
        fixed_ = fixed == val_YES;
    else
        GWLogMsg(GWL_Warn, "RcCmd_STATUS_PLAY_LEVEL::HandleAck_OK - failed to parse <FIXED>{YES|NO} `%s'",
                 fixed.c_str());
    if (ok) docallback_(r);
    return ok;
}
