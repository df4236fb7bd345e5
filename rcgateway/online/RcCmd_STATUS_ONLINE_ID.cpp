/*
 * Builds a STATUS ONLINE ID request for one session and, on an OK reply, reads the session id, the
 * state word and the tagged try details into the command before calling back. The state word goes
 * through RcCmd_STATUS_ONLINE::parseState, so both commands map words to states the same way.
 */
#include "RcCmd_STATUS_ONLINE_ID.h"

#include "ParamHelpers.h"
#include "RcCmd_STATUS_ONLINE.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

RcCmd_STATUS_ONLINE_ID::RcCmd_STATUS_ONLINE_ID(const std::string& sessionId)
    : RcCmdTmplCB(kw_STATUS, ServerDestId) {
    getPacket().AddParam(kw_ONLINE, "");
    getPacket().AddParam(kw_ID, sessionId);
}

bool RcCmd_STATUS_ONLINE_ID::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    status_.session_id = ack.GetParamValueIfTags(kw_ONLINE, kw_ID, 2, &ok);
    const std::string word = ack.GetParamValueIfTag(kw_STATUS, 4, &ok);
    // ok is shared by both reads above; if it ends false, the reply is refused and no callback is
    // made.
    if (!ok) return false;
    RcCmd_STATUS_ONLINE::parseState(word, state_);
    readTagged(ack, 5,
               {{kw_NUM, &status_.try_num},
                {kw_TOTAL, &status_.try_total},
                {kw_STATUS, &status_.status},
                {kw_INFO, &status_.info}},
               nullptr);  // TRY and anything else: skipped
    docallback_(r);
    return true;
}
