/*
 * Builds a SELECT request naming a container kind, an optional SKIP or NUM selector and flag
 * words. The OK and WARNING replies are then read into id, number, total and neighbours before the
 * callback fires.
 */
#include "RcCmd_SELECT_SKIPorNUM.h"

#include "GWLog.h"
#include "ParamHelpers.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_SELECT_SKIPorNUM::RcCmd_SELECT_SKIPorNUM(const std::string& dest, const std::string& kind,
                                               const std::string& by, int n, int flags)
    : RcCmdTmplCB(kw_SELECT, dest) {
    Packet& p = getPacket();
    p.AddParam(kind, "");
    // A selector that cannot be written is only logged; the request still carries the kind and
    // flags.
    if (!addSkipOrNum(p, by, n))
        GWLogMsg(GWL_Warn, "RcCmd_SELECT_SKIPorNUM - impossible argument %s", by.c_str());
    // Example: flags 5 (bits 0 and 2) adds PLAY and ALPHA but not WRAP.
    if (flags & 1) p.AddParam(kw_PLAY, "");
    if (flags & 2) p.AddParam(kw_WRAP, "");
    if (flags & 4) p.AddParam(kw_ALPHA, "");
}

bool RcCmd_SELECT_SKIPorNUM::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    if (ack.GetParamTag(2) != kw_ID) return false;
    readTagged(ack, 2, {{kw_ID, &id_}, {kw_NUM, &num_}, {kw_TOTAL, &total_}},
               "RcCmd_SELECT_SKIPorNUM::HandleAck_OK - impossible parameter %s argument %s");
    docallback_(r);
    return true;
}

bool RcCmd_SELECT_SKIPorNUM::HandleAck_Warn(Packet& ack, GWCmdResult& r) {
    const std::string lead = ack.GetParamTag(3);
    // A WARNING's values start at index 3 and may lead with ID or PREV; any other lead is rejected
    // without a callback.
    if (lead != kw_ID && lead != kw_PREV) return false;
    readTagged(ack, 3,
               {{kw_ID, &id_}, {kw_NUM, &num_}, {kw_TOTAL, &total_}, {kw_NEXT, &next_}, {kw_PREV, &prev_}},
               "RcCmd_SELECT_SKIPorNUM::HandleAck_Warn - impossible parameter %s argument %s");
    docallback_(r);
    return true;
}
