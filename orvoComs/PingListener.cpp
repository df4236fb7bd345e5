/*
 * Empty default hooks, so an embedder overrides only what it needs.
 */
#include "PingListener.h"

namespace orvo {

PingListener::~PingListener() = default;

void PingListener::notify(const std::string&) {}

void PingListener::pingReceived(const sockaddr_in&) {}

}  // namespace orvo
