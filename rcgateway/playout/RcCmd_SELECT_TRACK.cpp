/*
 * Builds the SELECT TRACK request and reads its replies. An OK reply is read by tag from parameter
 * 2 into the track fields. A WARNING reply is read from parameter 3 into the number and total.
 * Each handler returns false without calling back when its first expected tag is not in place.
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
    if (!addSkipOrNum(getPacket(), by, n))
        GWLogMsg(GWL_Warn, "RcCmd_SELECT_TRACK - impossible argument %s", by.c_str());
}

bool RcCmd_SELECT_TRACK::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    if (ack.GetParamTag(2) != kw_ID) return false;
    readTagged(ack, 2,
               {{kw_ID, &id_},
                {kw_ORIG, &orig_},
                {kw_NUM, &num_},
                {kw_TOTAL, &total_},
                {kw_LEN, &length_},
                {kw_COMPR, &compr_}},
               "RcCmd_SELECT_TRACK::HandleAck_OK - impossible parameter %s argument %s");
    docallback_(r);
    return true;
}

bool RcCmd_SELECT_TRACK::HandleAck_Warn(Packet& ack, GWCmdResult& r) {
    // Only a WARNING with NUM at parameter 3 completes here; any other warning layout is refused.
    if (ack.GetParamTag(3) != kw_NUM) return false;
    readTagged(ack, 3, {{kw_NUM, &num_}, {kw_TOTAL, &total_}},
               "RcCmd_SELECT_TRACK::HandleAck_Warn - impossible parameter %s argument %s");
    docallback_(r);
    return true;
}
