// ONLINE WANT request: asks the server to go online (ON) or offline (OFF). Persistent while it asks
// to go online. An ERROR reply may name the error's TYPE. Its callback takes the result by value.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <memory>
#include <string>

#include "CallBackAdaptorArg2.h"
#include "RcCmdTmpl.h"

class RcCmd_ONLINE_WANT : public RcCmdTmpl {
  public:
    typedef CallBackAdaptorArg2<RcCmd_ONLINE_WANT*, GWCmdResult> Callback;

    explicit RcCmd_ONLINE_WANT(bool wanted);

    // Takes ownership of cb.
    void setCallback(Callback* cb) { callback_.reset(cb); }
    bool isPersistent() override { return wanted_; }
    void docallback_(GWCmdResult& r) override;

    bool wanted() const { return wanted_; }
    const std::string& errorType() const { return errorType_; }

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;
    bool HandleAck_Error(Packet& ack, GWCmdResult& r) override;

  private:
    std::string errorType_;
    bool wanted_;
    std::unique_ptr<Callback> callback_;  // the holder of the adaptor
};
