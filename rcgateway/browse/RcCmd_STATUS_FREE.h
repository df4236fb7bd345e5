// STATUS FREE request: how much space the server has free. Completes, into its
// browse gateway, only on a reply that carries FREE and MAX.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>

#include "RcCmdTmpl.h"

class BrowseGateway;

class RcCmd_STATUS_FREE : public RcCmdTmpl {
  public:
    // REQUIRES: *gateway outlives the command.
    explicit RcCmd_STATUS_FREE(BrowseGateway* gateway);

    uint32_t freeSpace() const { return free_; }
    uint32_t maxSpace() const { return max_; }

  protected:
    void docallback_(GWCmdResult& r) override;
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    uint32_t free_ = 0;
    uint32_t max_ = 0;
    BrowseGateway* gateway_;
};
