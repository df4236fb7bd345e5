/*
 * Asks the server for FREE COMPR for one encoding id, parses the reply's ID and LEN, and checks
 * whether the store is reported full before the owner callback runs.
 */
#include "RcCmd_STATUS_FREE_ID.h"

#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_STATUS_FREE_ID::RcCmd_STATUS_FREE_ID(uint32_t id) : RcCmdOwnerCB(kw_STATUS, ServerDestId, nullptr) {
    Packet& p = getPacket();
    p.AddParam(kw_FREE, "");
    p.AddParam(kw_COMPR, "");
    p.AddParam(kw_ID, std::to_string(id));
}

bool RcCmd_STATUS_FREE_ID::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    // With every tag in place the reads walk positions 2 to 5 (FREE, COMPR, ID, LEN), and the full
    // message is looked for at 6.
    int pos = 2;
    ack.GetParamValueIfTag(kw_FREE, pos, &ok);
    if (ok) ++pos;
    ack.GetParamValueIfTag(kw_COMPR, pos, &ok);
    if (ok) ++pos;
    id_ = ack.GetParamU32IfTag(kw_ID, pos++, &ok);
    length_ = RcHMS(ack.GetParamValueIfTag(kw_LEN, pos++, &ok), 0);
    if (!ok) return false;
    // Read only once the required fields passed; any other tag or value there leaves full_ false.
    full_ = ack.GetParamTag(pos) == kw_MESSAGE && ack.GetParamValue(pos) == kw_FULL;
    docallback_(r);
    return true;
}
