/*
 * Stores the owning gateway; HandleUpdate accepts any update, handles none and returns false.
 */
#include "BrowseGateway.h"

BrowseGateway::BrowseGateway(Gateway* gateway) : gateway_(gateway) {}

bool BrowseGateway::HandleUpdate(Packet&, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                 intptr_t) {
    return false;
}
