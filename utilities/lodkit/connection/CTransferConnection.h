// CTransferConnection: the holder of a server connection's player-message session (the transfer
// connection on port 6732), owned by CGatewayConnection and used by its browser through a pointer.
// It remembers the server it last connected to, so that the browser can open a fresh session to it.
// Threads: as PlayerSession, whose operations serialise themselves; Connect and Reconnect run on the
// main thread.
#pragma once

#include "PlayerSession.h"
#include "ServerInfo.h"

class CTransferConnection {
  public:
    CTransferConnection() = default;
    virtual ~CTransferConnection() = default;
    CTransferConnection(const CTransferConnection&) = delete;
    CTransferConnection& operator=(const CTransferConnection&) = delete;

    orvo::PlayerSession& Session() { return session_; }

    // Connects the session to server, remembered for Reconnect; the session's result.
    int Connect(const orvo::ServerInfo& server) {
        server_ = server;
        return session_.connect(server);
    }
    // Connects the session afresh to the server of the last Connect; the session's result
    // (PlayerSession::kOtherFailure before any Connect).
    int Reconnect() {
        return server_.address != 0 ? session_.connect(server_) : orvo::PlayerSession::kOtherFailure;
    }

  private:
    orvo::PlayerSession session_;  // closed until CGatewayConnection::ConnectTransfer
    orvo::ServerInfo server_;      // the server of the last Connect; address 0 before one
};
