// RcCmd: the abstract command object. A command owns its request Packet, is registered with the
// dispatcher (CmdGateway) under a sequence character until its final acknowledgement, and handles
// each acknowledgement itself. Reference counted (GW_rctr): from CmdGateway::SendPkt on, the
// dispatcher's table holds the reference that keeps it alive.
// Created on the sender's thread; acknowledgements arrive on the connection's receive thread.
#pragma once

#include "GW_rctr.h"

class Packet;

class RcCmd : public GW_rctr {
  public:
    ~RcCmd() override;

    // The request packet.
    virtual Packet& getPacket() = 0;
    // Handles one acknowledgement; kind 0 OK, 1 RXD, 2 ERROR, 3 WARNING.
    virtual bool HandleAck(Packet& ack, int kind, int errorNumber) = 0;
    // True while further acknowledgements are expected.
    virtual bool isPending() = 0;
    // A persistent command keeps its sequence character instead of being evicted. False here.
    virtual bool isPersistent();

    // The command id given by the sender; -1 until then.
    int id() const { return id_; }
    void setId(int id) { id_ = id; }

  private:
    int id_ = -1;
};
