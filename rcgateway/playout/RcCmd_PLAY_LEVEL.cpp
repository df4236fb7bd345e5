/*
 * Builds a PLAY request that sets or shifts level, balance and mute, then reads the resulting
 * values back from the reply. The constructor appends one parameter group per requested change.
 * HandleAck_OK reads fixed positions 2 to 5 and fires the callback only if ok survives.
 */
#include "RcCmd_PLAY_LEVEL.h"

#include "GWLog.h"
#include "ParamHelpers.h"
#include "RcEnums.h"
#include "RcKeywords.h"

using namespace RcKeywords;

namespace {
// A level or balance: set writes tag n; relative writes tag empty and REL n.
void addChange(Packet& p, const char* tag, int change, int n) {
    // A change kind other than set or relative writes nothing, leaving that value alone.
    if (change == VC_SetToVal) {
        p.AddParam(tag, n);
    } else if (change == VC_ChangeRel) {
        p.AddParam(tag, "");
        p.AddParam(kw_REL, n);
    }
}
}  // namespace

RcCmd_PLAY_LEVEL::RcCmd_PLAY_LEVEL(const std::string& dest, int levelChange, int level, int balanceChange,
                                   int balance, int muteChange, bool mute)
    : RcCmdTmplCB(kw_PLAY, dest) {
    Packet& p = getPacket();
    addChange(p, kw_LEVEL, levelChange, level);
    addChange(p, kw_BALANCE, balanceChange, balance);
    // Mute has no relative amount, so a relative change is sent as MUTE followed by TOGGLE.
    if (muteChange == VC_SetToVal) {
        p.AddParam(kw_MUTE, onOffWord(mute));
    } else if (muteChange == VC_ChangeRel) {
        p.AddParam(kw_MUTE, "");
        p.AddParam(kw_TOGGLE, "");
    }
}

bool RcCmd_PLAY_LEVEL::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    // ok starts as "parameter 2 is PLAY" and is handed to each positional read, with LEVEL at 3,
    // BALANCE at 4 and MUTE at 5.
    bool ok = ack.GetParamTag(2) == kw_PLAY;
    level_ = ack.GetParamIntIfTag(kw_LEVEL, 3, &ok);
    balance_ = ack.GetParamIntIfTag(kw_BALANCE, 4, &ok);
    // An unparsable MUTE value is only logged; on its own it does not stop the callback.
    if (!parseOnOff(ack.GetParamValueIfTag(kw_MUTE, 5, &ok), mute_))
        GWLogMsg(GWL_Warn, "RcCmd_PLAY_LEVEL::HandleAck_OK - failed to parse <MUTE>{ON|OFF}");
    if (ok) docallback_(r);
    return ok;
}
