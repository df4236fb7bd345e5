/*
 * Requests a zone's STATUS TRACK and reads the current track's id, number, original number,
 * length, name and artist from the reply before calling back.
 */
#include "RcCmd_STATUS_TRACK.h"

#include "GWLog.h"
#include "ParamHelpers.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_STATUS_TRACK::RcCmd_STATUS_TRACK(const std::string& dest, GW_rctr* owner)
    : RcCmdOwnerCB(kw_STATUS, dest, owner) {
    getPacket().AddParam(kw_TRACK, "");
}

bool RcCmd_STATUS_TRACK::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    // The reply must have ID as its second parameter; any other shape returns false, leaving every
    // field unchanged and the callback uncalled.
    if (ack.GetParamTag(2) != kw_ID) return false;
    forEachParam(ack, 2, [&](int, const std::string& tag, const std::string& value) {
        if (tag == kw_ID)
            id_ = rcAtoi(value);
        else if (tag == kw_NUM)
            num_ = rcAtoi(value);
        else if (tag == kw_ORIG)
            orig_ = rcAtoi(value);
        else if (tag == kw_LEN)
            length_ = RcHMS(value, 0);
        else if (tag == kw_NAME)
            name_ = value;
        else if (tag == kw_ARTIST)
            artist_ = value;
        else
            GWLogMsg(GWL_Warn, "RcCmd_STATUS_TRACK::HandleAck - impossible parameter %s", tag.c_str());
    });
    docallback_(r);
    return true;
}
