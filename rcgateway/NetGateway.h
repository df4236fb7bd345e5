// NetGateway: the client's view of a server's online lookup service, created by the Gateway when
// its start-up exchange begins and destroyed with it.
// Only the constructor, the online state and the HandleUpdate entry point that CmdGateway routes
// ONLINE and LOOKUP updates to are here; the requests, the lookup mirrors, the listener and the
// update handling come later, and until then HandleUpdate handles nothing (returns false).
// Threads: no lock.
#pragma once

#include <cstdint>

#include "RcEnums.h"

class Gateway;
class Packet;

class NetGateway {
  public:
    // *gateway must outlive this object.
    explicit NetGateway(Gateway* gateway);
    NetGateway(const NetGateway&) = delete;
    NetGateway& operator=(const NetGateway&) = delete;

    bool HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
                      intptr_t v6);

    int online_state() const { return onlineState_; }

    Gateway* gateway() const { return gateway_; }

  private:
    Gateway* gateway_;
    int onlineState_ = RCGW_ONLINE_UNKNOWN;
};
