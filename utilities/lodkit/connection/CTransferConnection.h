// CTransferConnection: the holder of a server connection's player-message session (the transfer
// connection on port 6732), owned by CGatewayConnection and used by its browser through a pointer.
// Threads: as PlayerSession, whose operations serialise themselves.
#pragma once

#include "PlayerSession.h"

class CTransferConnection {
  public:
    CTransferConnection() = default;
    virtual ~CTransferConnection() = default;
    CTransferConnection(const CTransferConnection&) = delete;
    CTransferConnection& operator=(const CTransferConnection&) = delete;

    orvo::PlayerSession& Session() { return session_; }

  private:
    orvo::PlayerSession session_;  // closed until CGatewayConnection::ConnectTransfer
};
