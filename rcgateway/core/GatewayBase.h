// GatewayBase: what the dispatcher and the sub-gateways (with their commands and lists) use of the
// Gateway they belong to, so that neither core/ nor the rooms need know the Gateway above them. The
// Gateway (server/) is its one implementation; nothing is owned or deleted through it.
// Threads: the getters on the caller's thread and the receive thread alike (they read what the
// constructor and the start-up exchange set: the zones and the version on the receive thread before
// GCB_ready); RouteUpdate and relayBroadcast on the connection's receive thread, called by
// CmdGateway. No lock.
#pragma once

#include <cstdint>
#include <string>

#include "RcVersion.h"

class BrowseGateway;
class CmdGateway;
class ConfigGateway;
class Gateway;
class Packet;

class GatewayBase {
  public:
    // The source id of every packet sent, and the destination id inbound ACK and UPDATE packets carry.
    virtual std::string getName() const = 0;
    virtual CmdGateway* getCmdGateway() const = 0;
    // The server's software version; 0 until VERSION is answered.
    virtual const RcVersion& serverVersion() const = 0;
    // A playout zone's name by 0-based index in WHO reply order; empty outside the zones.
    virtual std::string getPOZName(int index) const = 0;
    // Null unless the start-up exchange was asked for browsing.
    virtual BrowseGateway* getBrowseGateway() const = 0;
    // Made with the Gateway.
    virtual ConfigGateway* getConfigGateway() const = 0;
    // The Gateway itself, as its embedder holds it.
    virtual Gateway* gateway() = 0;

    // Hands an UPDATE addressed to this gateway to what its code names: the matching zones, the
    // online, record, browse or configuration gateway, or the gateway's own power handling. False when
    // the target is missing or the code unknown.
    virtual bool RouteUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                             intptr_t v5, intptr_t v6) = 0;
    // Passes a BROADCAST on to the gateway's listener.
    virtual void relayBroadcast(const std::string& message, const std::string& type,
                                const std::string& detail) = 0;

  protected:
    ~GatewayBase() = default;
};

// The Gateway behind base; null for null (a sub-gateway made without one, a list detached from it).
inline Gateway* GatewayOf(GatewayBase* base) {
    return base != nullptr ? base->gateway() : nullptr;
}
