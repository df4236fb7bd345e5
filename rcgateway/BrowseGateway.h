// BrowseGateway: the sub-gateway of a server session for its music library, created by the Gateway
// during the start-up exchange when browsing is wanted and destroyed with it.
// Only the constructor and the HandleUpdate entry point that CmdGateway routes TRACKDB, PLAYLISTDB
// and CACHE updates to are here; the requests, listeners, cache registries and update handling come
// later, and until then HandleUpdate handles nothing (returns false).
// Threads: no lock.
#ifndef LODKIT_RCGATEWAY_BROWSEGATEWAY_H
#define LODKIT_RCGATEWAY_BROWSEGATEWAY_H

#include <cstdint>

class Gateway;
class Packet;

class BrowseGateway {
public:
    // *gateway must outlive this object.
    explicit BrowseGateway(Gateway* gateway);
    BrowseGateway(const BrowseGateway&) = delete;
    BrowseGateway& operator=(const BrowseGateway&) = delete;

    bool HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                      intptr_t v5, intptr_t v6);

    Gateway* gateway() const { return gateway_; }

private:
    Gateway* gateway_;
};

#endif  // LODKIT_RCGATEWAY_BROWSEGATEWAY_H
