/*
 * Builds a SELECT TRACK request for a zone, with an optional SKIP or NUM selector, and reads its
 * OK and warning replies into the command's fields before calling its callback. An OK reply is
 * recognised by ID as its second parameter, a warning by NUM as its third; any other shape returns
 * false and leaves the fields unchanged. Unknown tags are logged and skipped.
 */
#include "RcCmd_SELECT_TRACK.h"

#include "GWLog.h"
#include "ParamHelpers.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_SELECT_TRACK::RcCmd_SELECT_TRACK(const std::string& dest, const std::string& by, int n)
    : RcCmdTmplCB(kw_SELECT, dest) {
    getPacket().AddParam(kw_TRACK, "");
    // An unknown selector is only logged: the request still goes out as a bare SELECT TRACK with
    // no SKIP or NUM.
    if (!addSkipOrNum(getPacket(), by, n))
        GWLogMsg(GWL_Warn, "RcCmd_SELECT_TRACK - impossible argument %s", by.c_str());
}

bool RcCmd_SELECT_TRACK::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    if (ack.GetParamTag(2) != kw_ID) return false;
    forEachParam(ack, 2, [&](int, const std::string& tag, const std::string& value) {
        if (tag == kw_ID)
            id_ = rcAtoi(value);
        else if (tag == kw_ORIG)
            orig_ = rcAtoi(value);
        else if (tag == kw_NUM)
            num_ = rcAtoi(value);
        else if (tag == kw_TOTAL)
            total_ = rcAtoi(value);
        else if (tag == kw_LEN)
            length_ = RcHMS(value, 0);
        else if (tag == kw_COMPR)
            compr_ = rcAtoi(value);
        else
            GWLogMsg(GWL_Warn, "RcCmd_SELECT_TRACK::HandleAck_OK - impossible parameter %s argument %s",
                     tag.c_str(), value.c_str());
    });
    docallback_(r);
    return true;
}

bool RcCmd_SELECT_TRACK::HandleAck_Warn(Packet& ack, GWCmdResult& r) {
    // A warning reply carries only the count and total, so only num_ and total_ can change here.
    if (ack.GetParamTag(3) != kw_NUM) return false;
    forEachParam(ack, 3, [&](int, const std::string& tag, const std::string& value) {
        if (tag == kw_NUM)
            num_ = rcAtoi(value);
        else if (tag == kw_TOTAL)
            total_ = rcAtoi(value);
        else
            GWLogMsg(GWL_Warn, "RcCmd_SELECT_TRACK::HandleAck_Warn - impossible parameter %s argument %s",
                     tag.c_str(), value.c_str());
    });
    docallback_(r);
    return true;
}
