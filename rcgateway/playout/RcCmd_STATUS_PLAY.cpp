/*
 * Sends STATUS PLAY and, when parameter 2 of the reply is PLAY, reads the container's fields by
 * tag from there on, then calls back.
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
    // Reading starts at parameter 3 because parameter 2 holds the PLAY tag itself.
    readTagged(ack, 3,
               {{kw_TYPE, &type_},
                {kw_ID, &id_},
                {kw_TOTAL, &total_},
                {kw_LEN, &length_},
                {kw_NAME, &name_},
                {kw_ARTIST, &artist_}},
               "RcCmd_STATUS_PLAY::HandleAck_OK - impossible parameter %s");
    docallback_(r);
    return true;
}
