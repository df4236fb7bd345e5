/*
 * Turns the server's CD tray and media updates on or off with two STATUS UPDATE CD requests sent
 * back to back, each holding the composite. steps_ counts the OK replies. The callback runs on the
 * second OK, or on the first failure, and never again after that.
 */
#include "CompCmd_UPDATES_CD.h"

#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "ParamHelpers.h"
#include "RcKeywords.h"

using namespace RcKeywords;

CompCmd_UPDATES_CD::RcCmdSimple_UPDATES_CD::RcCmdSimple_UPDATES_CD(CompCmd_UPDATES_CD* composite)
    : RcCmdSimpleCB(kw_STATUS, ServerDestId, false), compositeRef_(composite) {
    getPacket().AddParam(kw_UPDATE, "");
    getPacket().AddParam(kw_CD, "");
}

CompCmd_UPDATES_CD::CompCmd_UPDATES_CD(GatewayBase* gateway, bool on) : gateway_(gateway), on_(on) {}

void CompCmd_UPDATES_CD::Send() {
    // The first reply may complete before the second request exists: hold the composite meanwhile.
    refct += 1;
    steps_ = 0;
    const char* onOff = onOffWord(on_);
    sendStep_(kw_TRAY);
    GWLogMsg(GWL_Debug, "CompCmd_UPDATES_CD - sent UPDATE CD TRAY %s", onOff);
    sendStep_(kw_MEDIA);
    GWLogMsg(GWL_Debug, "CompCmd_UPDATES_CD - sent UPDATE CD MEDIA %s", onOff);
    // Drops the hold taken above. The two commands still hold the composite until their replies
    // arrive.
    Release();
}

void CompCmd_UPDATES_CD::sendStep_(const char* what) {
    auto* cmd = new RcCmdSimple_UPDATES_CD(this);
    // Each request carries TRAY or MEDIA with ON or OFF after the UPDATE and CD parameters added
    // by the nested command.
    cmd->getPacket().AddParam(what, on_ ? val_ON : val_OFF);
    cmd->setCallback(MakeCallBack(this, &CompCmd_UPDATES_CD::ack_step));
    gateway_->getCmdGateway()->SendPkt(cmd);
}

void CompCmd_UPDATES_CD::ack_step(RcCmdSimpleCB*, GWCmdResult& result) {
    if (result.code == GWCmdResult::OK) {
        // After a failure steps_ is -1, so a later OK can bring it only to 0 and cannot report
        // again.
        if (++steps_ == 2 && callback_) (*callback_)(this, result);
        return;
    }
    // With both requests failing, only the first failure reaches the callback.
    if (steps_ < 0) return;  // reported already
    steps_ = -1;
    if (callback_) (*callback_)(this, result);
}
