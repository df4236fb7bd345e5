// ONLINE UPDATE TRACKDB request: starts the lookup of the whole track database; every reply, OK,
// ERROR or WARNING, carries the counts of albums in total, failed and left, and completes into its
// NetGateway directly. A reply without the counts completes nothing.
// Sent from any thread, completed on the receive thread.
#pragma once

#include "RcCmdTmpl.h"

class NetGateway;

class RcCmd_UPDATE_TRACKDB : public RcCmdTmpl {
  public:
    // *gateway must outlive the command.
    explicit RcCmd_UPDATE_TRACKDB(NetGateway* gateway);

    int total() const { return total_; }
    int failed() const { return failed_; }
    int left() const { return left_; }

    void docallback_(GWCmdResult& r) override;

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;
    bool HandleAck_Error(Packet& ack, GWCmdResult& r) override;
    bool HandleAck_Warn(Packet& ack, GWCmdResult& r) override;

  private:
    bool readCounts_(Packet& ack, int first, GWCmdResult& r);

    int total_ = 0;
    int failed_ = 0;
    int left_ = 0;
    NetGateway* gateway_;
};
