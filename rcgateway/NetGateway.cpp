/*
 * Keeps the gateway pointer; HandleUpdate handles no update.
 */
#include "NetGateway.h"

NetGateway::NetGateway(Gateway* gateway) : gateway_(gateway) {}

bool NetGateway::HandleUpdate(Packet&, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
    return false;
}
