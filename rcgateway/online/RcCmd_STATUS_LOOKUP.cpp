/*
 * Builds the STATUS LOOKUP request and parses the queue state from replies and, through parseAck,
 * from updates.
 */
#include "RcCmd_STATUS_LOOKUP.h"

#include "EnumNames.h"
#include "GWLog.h"
#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_STATUS_LOOKUP::RcCmd_STATUS_LOOKUP() : RcCmdTmplCB(kw_STATUS, ServerDestId) {
    getPacket().AddParam(kw_LOOKUP, "");
}

bool RcCmd_STATUS_LOOKUP::parseAck(const Packet& p, int i, LookupQueueState* state) {
    bool ok = true;
    const std::string word = p.GetParamValueIfTag(kw_LOOKUP, i, &ok);
    if (!ok) return false;
    // An unknown word is logged and leaves state->state as it was; parsing goes on.
    if (word == val_DONE)
        state->state = LQ_done;
    else if (word == val_QUEUE)
        state->state = LQ_queue;
    else if (word == val_ACTIVE)
        state->state = LQ_active;
    else
        GWLogMsg(GWL_Warn, "RcCmd_STATUS_LOOKUP::parseAck - unexpected argument %s", word.c_str());
    bool pairs = true;
    // The pairs start right after LOOKUP: with i at 2, ITEM/NUM sit at 3/4, 5/6 and so on, and the
    // loop stops at the first pair that does not match.
    for (int j = i + 1; pairs; j += 2) {
        const int kind = p.GetParamEnumIfTag(kw_ITEM, j, RcEnumNames::LookupItemKinds, &pairs);
        const int n = p.GetParamIntIfTag(kw_NUM, j + 1, &pairs);
        if (!pairs) break;
        if (kind == 1)
            state->num_text = n;
        else if (kind == 2)
            state->num_coverart = n;
        else
            GWLogMsg(GWL_Warn, "RcCmd_STATUS_LOOKUP::parseAck - unexpected <ITEM> argument %s",
                     EnumToString(RcEnumNames::LookupItemKinds, kind).c_str());
    }
    return true;
}

bool RcCmd_STATUS_LOOKUP::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    // A missing LOOKUP returns false without a callback.
    if (!parseAck(ack, 2, &state_)) return false;
    docallback_(r);
    return true;
}
