/*
 * Builds the STATUS LOOKUP SERVICE request and parses the service state from replies and, through
 * parseAck, from updates, writing into the state field by field.
 */
#include "RcCmd_STATUS_LOOKUP_SERVICE.h"

#include "EnumNames.h"
#include "GWLog.h"
#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_STATUS_LOOKUP_SERVICE::RcCmd_STATUS_LOOKUP_SERVICE() : RcCmdTmplCB(kw_STATUS, ServerDestId) {
    getPacket().AddParam(kw_LOOKUP, "");
    getPacket().AddParam(kw_SERVICE, "");
}

namespace {
// Item kind 1 is text, 2 is cover art and 3 is the totals; any other kind gives null.
ItemLookupStatus* statusOf(LookupServiceState* state, int kind) {
    switch (kind) {
        case 1:
            return &state->textstatus;
        case 2:
            return &state->coverartstatus;
        case 3:
            return &state->totalstatus;
        default:
            return nullptr;
    }
}
}  // namespace

bool RcCmd_STATUS_LOOKUP_SERVICE::parseAck(const Packet& p, int i, LookupServiceState* state) {
    bool ok = true;
    // These two only check the tags; a mismatch sets ok to false, so nothing after them is
    // written.
    p.GetParamValueIfTag(kw_LOOKUP, i, &ok);
    p.GetParamValueIfTag(kw_SERVICE, i + 1, &ok);
    // Each field is written as it is read: a mismatch leaves it and every later one as it was.
    const int event = p.GetParamEnumIfTag(kw_EVENT, i + 2, RcEnumNames::LookupEventNames, &ok);
    if (ok) state->lastevent = event;
    const int serviceState = p.GetParamEnumIfTag(kw_STATUS, i + 3, RcEnumNames::LookupServiceStates, &ok);
    if (ok) state->state = serviceState;
    const std::string lookupId = p.GetParamValueIfTag(kw_ID, i + 4, &ok);
    if (ok) state->lookup_session_id = lookupId;
    // ONLINE and ID take two parameters, so with i at 2 the fixed part spans 2 to 8 and the first
    // ITEM is at 9.
    const std::string onlineId = p.GetParamValueIfTags(kw_ONLINE, kw_ID, i + 5, &ok);
    if (!ok) return false;
    state->online_session_id = onlineId;
    bool groups = true;
    for (int j = i + 7; groups;) {
        const int kind = p.GetParamEnumIfTag(kw_ITEM, j, RcEnumNames::LookupItemKinds, &groups);
        if (!groups) break;
        ItemLookupStatus* s = statusOf(state, kind);
        if (!s) {
            GWLogMsg(GWL_Warn, "RcCmd_STATUS_LOOKUP_SERVICE::parseAck - unexpected <ITEM>");
            j += 1;  // the next parameter is read as the next ITEM
            continue;
        }
        // Each group is four parameters, ITEM, DONE, FAILED and LEFT; a partial group stops the
        // loop and leaves that status as it was.
        const int done = p.GetParamIntIfTag(kw_DONE, j + 1, &groups);
        const int failed = p.GetParamIntIfTag(kw_FAILED, j + 2, &groups);
        const int left = p.GetParamIntIfTag(kw_LEFT, j + 3, &groups);
        if (!groups) break;
        *s = ItemLookupStatus{done, failed, left};
        j += 4;
    }
    // True even when no groups followed.
    return true;
}

bool RcCmd_STATUS_LOOKUP_SERVICE::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    if (!parseAck(ack, 2, &state_)) return false;
    docallback_(r);
    return true;
}
