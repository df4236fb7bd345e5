/*
 * Asks for one encoding's details and writes the reply straight into the RecordEncoding it was
 * given, which must stay alive until the reply arrives.
 */
#include "RcCmd_STATUS_COMPR_ID.h"

#include "RcKeywords.h"
#include "RecordEncoding.h"

using namespace RcKeywords;

RcCmd_STATUS_COMPR_ID::RcCmd_STATUS_COMPR_ID(RecordEncoding* encoding, GW_rctr* composite)
    : RcCmdOwnerCB<RcCmd_STATUS_COMPR_ID>(kw_STATUS, ServerDestId, composite), encoding_(encoding) {
    getPacket().AddParam(kw_COMPR, "");
    getPacket().AddParam(kw_ID, encoding->id);
}

bool RcCmd_STATUS_COMPR_ID::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    if (ack.GetParamTag(2) != kw_COMPR) return false;
    int index = 3;
    // The reader's result, which is false when a tag was unknown, is not checked, so such a reply
    // still succeeds.
    RecordEncoding::PktRecordEncoding(*encoding_, ack, index);
    docallback_(result);
    return true;
}
