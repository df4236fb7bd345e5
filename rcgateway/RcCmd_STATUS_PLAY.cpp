/*
 * Requests a zone's STATUS PLAY and copies the reply's type, id, total, length, name and artist
 * into the command's fields, then calls the owner's callback.
 */
#include "RcCmd_STATUS_PLAY.h"

#include "GWLog.h"
#include "ParamHelpers.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_STATUS_PLAY::RcCmd_STATUS_PLAY(const std::string& dest, GW_rctr* owner)
    : RcCmdOwnerCB(kw_STATUS, dest, owner) {
    getPacket().AddParam(kw_PLAY, "");
}

bool RcCmd_STATUS_PLAY::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    if (ack.GetParamTag(2) != kw_PLAY) return false;
    // Reading starts at the third parameter because the second, PLAY, only confirms the reply's
    // shape; unknown tags are logged and skipped.
    forEachParam(ack, 3, [&](int, const std::string& tag, const std::string& value) {
        if (tag == kw_TYPE)
            type_ = value;
        else if (tag == kw_ID)
            id_ = rcAtoi(value);
        else if (tag == kw_TOTAL)
            total_ = rcAtoi(value);
        else if (tag == kw_LEN)
            length_ = RcHMS(value, 0);
        else if (tag == kw_NAME)
            name_ = value;
        else if (tag == kw_ARTIST)
            artist_ = value;
        else
            GWLogMsg(GWL_Warn, "RcCmd_STATUS_PLAY::HandleAck_OK - impossible parameter %s", tag.c_str());
    });
    docallback_(r);
    return true;
}
