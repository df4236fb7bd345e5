/*
 * Turns each acknowledgement kind into a GWCmdResult and routes it to the matching handler. ERROR
 * and WARNING call back only when parameter 2 carries the MESSAGE tag, whose value becomes the
 * result's text.
 */
#include "RcCmdTmpl.h"

#include "RcKeywords.h"

using namespace RcKeywords;

RcCmdTmpl::RcCmdTmpl(const std::string& cmd, const std::string& destId) {
    packet_.SetCmd(cmd);
    packet_.SetDestId(destId);
}

bool RcCmdTmpl::HandleAck(Packet& ack, int kind, int errorNumber) {
    // Set first, so every kind except RXD ends the command, an unknown kind included; RXD clears
    // the flag again.
    final_ = true;
    switch (kind) {
        case 0: {
            GWCmdResult r(GWCmdResult::OK, 0, "");
            return HandleAck_OK(ack, r);
        }
        case 1:
            final_ = false;
            return true;
        case 2: {
            GWCmdResult r(GWCmdResult::ERROR, errorNumber, ack.GetParamValue(2));
            return HandleAck_Error(ack, r);
        }
        case 3: {
            GWCmdResult r(GWCmdResult::WARNING, errorNumber, ack.GetParamValue(2));
            return HandleAck_Warn(ack, r);
        }
        default:
            return false;
    }
}

namespace {
// Example: an ack with a single parameter, or whose second parameter has another tag, gets no
// callback.
bool hasMessage(Packet& ack) {
    return ack.NumParams() >= 2 && ack.GetParamTag(2) == kw_MESSAGE;
}
}  // namespace

bool RcCmdTmpl::HandleAck_Error(Packet& ack, GWCmdResult& result) {
    if (!hasMessage(ack)) return false;
    docallback_(result);
    return true;
}

bool RcCmdTmpl::HandleAck_Warn(Packet& ack, GWCmdResult& result) {
    if (!hasMessage(ack)) return false;
    docallback_(result);
    return true;
}
