// CBrowser: the application's view of one server's music library, attached to a connection's
// BrowseGateway and transfer connection by CGatewayConnection::Initialise and detached by its
// Disconnect. Only attaching is here; the listings, downloads, creations and deletes with their
// listener operations come later, each waiting on the browser's own CTransaction by command id.
// Does not own the gateway or the transfer connection. Threads: the main thread attaches; the
// library calls the listener operations on the connection's receive thread.
#pragma once

#include <cstdint>

#include "BrowseGWCB.h"
#include "CTransaction.h"

class BrowseGateway;
class CTransferConnection;

class CBrowser : public BrowseGWCB {
  public:
    CBrowser() = default;
    virtual ~CBrowser() = default;
    CBrowser(const CBrowser&) = delete;
    CBrowser& operator=(const CBrowser&) = delete;

    // Makes the transaction usable, stores the gateway, the transfer connection and the server's
    // packed software version, and becomes the gateway's listener when gateway is not null. Null
    // pointers detach. *gateway and *transfer must outlive the attachment.
    void Attach(BrowseGateway* gateway, CTransferConnection* transfer, std::uint32_t version);

    BrowseGateway* GetBrowseGateway() const { return browseGateway_; }
    CTransferConnection* GetTransferConnection() const { return transfer_; }
    std::uint32_t GetServerVersion() const { return serverVersion_; }

  private:
    CTransaction transaction_;                 // the wait of every request made here
    CTransferConnection* transfer_ = nullptr;  // carries the player messages; not owned
    BrowseGateway* browseGateway_ = nullptr;   // null until attached; not owned
    std::uint32_t serverVersion_ = 0;          // packed one byte a part, major on top
};
