/*
 * Sends STATUS TRACK and, when parameter 2 of the reply is ID, reads the current track's fields by
 * tag from there on, then calls back.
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
    // A reply without ID at parameter 2 is refused with no callback.
    if (ack.GetParamTag(2) != kw_ID) return false;
    readTagged(ack, 2,
               {{kw_ID, &id_},
                {kw_NUM, &num_},
                {kw_ORIG, &orig_},
                {kw_LEN, &length_},
                {kw_NAME, &name_},
                {kw_ARTIST, &artist_}},
               "RcCmd_STATUS_TRACK::HandleAck - impossible parameter %s");
    docallback_(r);
    return true;
}
