// RcCmdTmpl: the base of almost every command. It holds the request Packet and the final-
// acknowledgement flag and turns each acknowledgement into a GWCmdResult: OK goes to HandleAck_OK
// (the concrete command's reply parser), ERROR and WARNING to HandleAck_Error and HandleAck_Warn,
// RXD keeps the command pending. docallback_ hands the result to the command's owner.
// RcCmdTmplCB<Derived> adds the owned callback adaptor that most commands carry.
// Acknowledgements run on the connection's receive thread, without any dispatcher lock held.
#pragma once

#include <memory>
#include <string>

#include "CallBackAdaptorArg2.h"
#include "GWCmdResult.h"
#include "Packet.h"
#include "RcCmd.h"

class RcCmdTmpl : public RcCmd {
  public:
    RcCmdTmpl() = default;
    // Sets the request's command word and destination id.
    RcCmdTmpl(const std::string& cmd, const std::string& destId);

    Packet& getPacket() override { return packet_; }
    bool HandleAck(Packet& ack, int kind, int errorNumber) override;
    bool isPending() override { return !final_; }

    // Hands the result to the owner.
    virtual void docallback_(GWCmdResult& result) = 0;
    // Parses a successful reply; calls docallback_ when it had the expected shape.
    virtual bool HandleAck_OK(Packet& ack, GWCmdResult& result) = 0;
    // False without a callback unless parameter 2 is tagged "MESSAGE"; otherwise calls back.
    virtual bool HandleAck_Error(Packet& ack, GWCmdResult& result);
    virtual bool HandleAck_Warn(Packet& ack, GWCmdResult& result);

  protected:
    Packet packet_;       // the request
    bool final_ = false;  // the final acknowledgement has been handled
};

// A command whose owner is reached through an owned callback adaptor typed on the command's own
// class. docallback_ calls the adaptor when one is set.
template <typename Derived>
class RcCmdTmplCB : public RcCmdTmpl {
  public:
    typedef CallBackAdaptorArg2<Derived*, GWCmdResult&> Callback;

    using RcCmdTmpl::RcCmdTmpl;

    // Takes ownership of cb (may be null); replaces any callback set before.
    void setCallback(Callback* cb) { callback_.reset(cb); }
    Callback* callback() const { return callback_.get(); }

    void docallback_(GWCmdResult& result) override {
        if (callback_) (*callback_)(static_cast<Derived*>(this), result);
    }

  private:
    std::unique_ptr<Callback> callback_;
};
