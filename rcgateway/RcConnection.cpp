/*
 * Base connection with no socket (handle -1, close reports failure) and an ordered list of packet
 * handlers.
 */
#include "RcConnection.h"

#include <algorithm>

RcConnection::~RcConnection() = default;

int RcConnection::getHandle() { return -1; }

bool RcConnection::close() { return false; }

void RcConnection::AddPktHandler(PktCmdHandler* handler) {
    // Removing first keeps each handler in the list once and moves a re-added one to the end.
    RemovePktHandler(handler);
    handlers_.push_back(handler);
}

bool RcConnection::RemovePktHandler(PktCmdHandler* handler) {
    auto end = std::remove(handlers_.begin(), handlers_.end(), handler);
    if (end == handlers_.end()) return false;
    handlers_.erase(end, handlers_.end());
    return true;
}
