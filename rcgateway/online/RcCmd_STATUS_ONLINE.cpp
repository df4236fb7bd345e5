/*
 * Builds the STATUS ONLINE request and reads the online state and the optional session id from its
 * reply.
 */
#include "RcCmd_STATUS_ONLINE.h"

#include "GWLog.h"
#include "RcKeywords.h"

using namespace RcKeywords;

RcCmd_STATUS_ONLINE::RcCmd_STATUS_ONLINE() : RcCmdTmplCB(kw_STATUS, ServerDestId) {
    getPacket().AddParam(kw_ONLINE, "");
}

void RcCmd_STATUS_ONLINE::parseState(const std::string& word, int& state) {
    static const struct {
        const char* word;
        int state;
    } kStates[] = {{val_YES, RCGW_ONLINE_YES},
                   {val_NO, RCGW_ONLINE_NO},
                   {val_CONNECTING, RCGW_ONLINE_CONNECTING},
                   {val_DISCONNECTING, RCGW_ONLINE_DISCONNECTING},
                   {val_UNKNOWN, RCGW_ONLINE_UNKNOWN}};
    // Maps the reply word to an online state; an unknown word is logged and leaves state
    // unchanged.
    for (const auto& s : kStates) {
        if (word == s.word) {
            state = s.state;
            return;
        }
    }
    GWLogMsg(GWL_Warn, "RcCmd_STATUS_ONLINE - unexpected argument %s", word.c_str());
}

bool RcCmd_STATUS_ONLINE::HandleAck_OK(Packet& ack, GWCmdResult& r) {
    bool ok = true;
    const std::string word = ack.GetParamValueIfTag(kw_ONLINE, 2, &ok);
    // ONLINE must be at index 2 or the reply fails without a callback; the ID at 3 may be absent,
    // and its check result goes unused.
    if (!ok) return false;
    parseState(word, state_);
    bool idOk = true;  // ID is optional
    sessionId_ = ack.GetParamValueIfTag(kw_ID, 3, &idOk);
    docallback_(r);
    return true;
}
