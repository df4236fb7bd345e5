// sendCommand: the sender pattern of the sub-gateways: bind the command's callback to the owner's
// acknowledgement operation, give it the next command id (unless it is to go without one), send it
// and return its id. From the send on the command belongs to the dispatcher.
// Any thread; the dispatcher locks.
#pragma once

#include "CallBackAdaptorArg2.h"
#include "CmdGateway.h"
#include "GatewayBase.h"

template <typename Owner, typename Cmd, typename Ack>
int sendCommand(GatewayBase* gateway, Owner* owner, Cmd* cmd, Ack ack, bool withId = true) {
    cmd->setCallback(MakeCallBack(owner, ack));
    CmdGateway* cg = gateway->getCmdGateway();
    if (withId) cmd->setId(cg->nextCmdId());
    const int id = cmd->id();
    cg->SendPkt(cmd);
    return id;
}
