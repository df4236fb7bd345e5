/*
 * Handles OK acknowledgements that only confirm: any OK with a parameter calls back, and errors go
 * through RcCmdTmpl's handling.
 */
#include "RcCmdSimpleCB.h"

RcCmdSimpleCB::RcCmdSimpleCB(const std::string& cmd, const std::string& destId, bool persistent)
    : RcCmdTmplCB<RcCmdSimpleCB>(cmd, destId), persistent_(persistent) {}

bool RcCmdSimpleCB::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    if (ack.NumParams() == 0) return false;
    docallback_(result);
    return true;
}
