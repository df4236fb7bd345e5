/*
 * Builds a PRESET packet of ID then CLEAR for one preset, and hands any OK reply to the callback
 * unread.
 */
#include "RcCmd_PRESET_CLEAR.h"

#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_PRESET_CLEAR::RcCmd_PRESET_CLEAR(uint32_t preset, GW_rctr* owner)
    : RcCmdOwnerCB(kw_PRESET, ServerDestId, owner) {
    Packet& p = getPacket();
    p.AddParam(kw_ID, std::to_string(preset));
    p.AddParam(kw_CLEAR, "");
}

bool RcCmd_PRESET_CLEAR::HandleAck_OK(Packet&, GWCmdResult& r) {
    docallback_(r);
    return true;
}
