// CGatewayConnection: the application's whole session with one server. It owns the remote-control
// Gateway with its socket, receive thread and request wait, the browser, the CD recorder and the
// transfer connection. Callers connect, bring the server out of standby, initialise (destinations,
// software version, serial number, listeners), work through the browser and disconnect; every
// request is a blocking call with a time-out from CLKSettings. A server that stopped answering in
// time, on either connection (the end of an album's changes and the connects included), is lost for
// good (IsLost): the connection is not opened to it again, and every wait on it fails at once.
// While an abort token is lent (the engine's), every wait here (requests, the standby loop, the
// connects, the player messages) reads it and ends soon after the user's abort with
// CTransactionException 4, which every wrapper carries on as the user's abort; a wait on the
// server that the abort ended marks the server abandoned (IsAbandoned), so that a clean-up asks it
// nothing more.
// Threads: the public operations run on the main thread. The listener operations run on the
// receive thread and only record into the transaction; the main thread applies what they recorded
// after its wait. The required version is set once at start-up, before any thread runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ConfigGWCB.h"
#include "GatewayCB.h"
#include "connection/CBrowser.h"
#include "connection/CCDRecorder.h"
#include "connection/CGatewaySocket.h"
#include "connection/CGatewayThread.h"
#include "connection/CTransaction.h"
#include "connection/CTransferConnection.h"

class CAbortToken;
class Gateway;

class CGatewayConnection : public GatewayCB, public ConfigGWCB {
  public:
    // While it lives, the user's abort does not end the waits of the connection: for a clean-up
    // that must finish (removing a half-written album from a server that answers). *connection
    // must outlive it.
    class AbortIgnored {
      public:
        explicit AbortIgnored(CGatewayConnection& connection);
        ~AbortIgnored();
        AbortIgnored(const AbortIgnored&) = delete;
        AbortIgnored& operator=(const AbortIgnored&) = delete;

      private:
        CGatewayConnection& connection_;
        const CAbortToken* saved_;  // the token lent before
    };

    CGatewayConnection();
    // Disconnects.
    virtual ~CGatewayConnection();
    CGatewayConnection(const CGatewayConnection&) = delete;
    CGatewayConnection& operator=(const CGatewayConnection&) = delete;

    // required version = ((a x 256 + b) x 256 + c) x 256 + d: one byte a part, major on top.
    static void SetRequiredVersion(std::int8_t a, std::int8_t b, std::int8_t c, std::int8_t d);
    // A server's software version text ("1.2.4-37/abc") packed as the required version is; the
    // fourth dotted part is never read, the build number after "-" is, and parts carry.
    static std::uint32_t ParseVersion(const std::string& text);

    // Lends token (null: none) to every wait of the connection from now on: the requests' and the
    // standby loop's, the socket's connect, the browser's, the CD recorder's and the player
    // session's all read it. *token must outlive the lending.
    void SetAbortToken(const CAbortToken* token);
    // Whether the server stopped answering in time on this connection (a wait timed out on either
    // of its connections); it then stays lost.
    bool IsLost() const { return socket_.Link().LostForGood(); }
    // Whether the user's abort ended a wait on the server, on either of its connections (a
    // transfer it stopped, in step or not, counts); it then stays so.
    bool IsAbandoned() const { return socket_.Link().Abandoned(); }

    // ConnectAs with the gateway name "GatewayConnection".
    void Connect(const std::string& host, int port, bool transfer);
    // Opens the session (disconnecting first when connected): gateway, socket, receive thread,
    // and the transfer connection when asked. Resets the version, serial number, power mode and
    // counts. Throws CGatewayConnectionException 1 with the inner text (at once for a lost server);
    // everything is closed then.
    void ConnectAs(const std::string& name, const std::string& host, int port, bool transfer);
    // Opens the transfer connection to the server the socket is connected to. Throws
    // CGatewayConnectionException 2 with the session's last error (at once for a lost server), or
    // CTransactionException 4 after the user's abort.
    void ConnectTransfer();
    // Closes the transfer connection, which ends the changes sent over it; the session's result (0
    // when it was not open). A close whose wait ran out loses the server for good.
    int CloseTransfer();
    // The transfer connection's last failure, as the player session tells it.
    std::string GetTransferError() { return transfer_.Session().lastError(); }
    // Closes everything: transfer connection, socket, receive thread, gateway; detaches the browser
    // and CD recorder. Never throws; safe to repeat and on a connection never opened.
    virtual void Disconnect();
    // The start-up exchange, the version and serial number (when getInfo), the listeners, then the
    // version check. Throws CGatewayConnectionException 3 with the inner text, or 6 for a server
    // older than the required version.
    virtual void Initialise(bool wantZones, bool wantDrives, bool wantBrowse, bool getInfo);
    // Puts the server into standby (true) or brings it out (false), polling with a pause between
    // polls until it reports that mode; after a wake-up it pauses before returning. Throws
    // CGatewayConnectionException 4 with the inner text (5 when the mode was not reached in time).
    void SetStandby(bool standby);

    std::uint32_t GetVersion() const { return version_; }
    const std::string& GetSerialNumber() const { return serialNumber_; }
    CBrowser& GetBrowser() { return browser_; }
    CCDRecorder& GetCDRecorder() { return cdRecorder_; }
    int GetDriveCount() const { return driveCount_; }

    // Listener operations (receive thread).
    void GCB_ready(bool haveServer, int numZones, int numDrives) override;
    void GCB_ack_get_power_mode(int cmdId, int mode, GWCmdResult result) override;
    void GCB_ack_set_power_mode(int cmdId, GWCmdResult result) override;
    void CGCB_ack_read_item(int cmdId, int destType, int destIdx, const GWCmdResult& result,
                            const std::string& category, const std::string& item,
                            const std::string& value) override;

  private:
    // What GCB_ready recorded.
    struct Ready {
        int drives = 0;
    };
    // What CGCB_ack_read_item recorded for a successful read.
    struct Item {
        std::string category, item, value;
    };

    // Reads one "Information" item and applies it.
    void ReadInformation_(const char* item);
    void ApplyItem_(const Item& item);
    // Polls the power mode into powerMode_.
    void PollPowerMode_();
    // Sleeps ms; CTransactionException 4 as soon as the abort check says so.
    void Pause_(unsigned ms) const;
    // Whether the abort token says the user has aborted.
    bool Aborted_() const;
    // Throws CGatewayConnectionException 6 when the version is below the required one.
    void CheckVersion_() const;

    std::unique_ptr<Gateway> gateway_;    // null when disconnected
    CGatewayThread receiveThread_;        // reads socket_ for gateway_
    CGatewaySocket socket_;               // attached to gateway_'s CmdGateway while connected
    CTransaction transaction_;            // the wait of every request made here
    CBrowser browser_;                    // attached by Initialise
    CCDRecorder cdRecorder_;              // attached by Initialise
    CTransferConnection transfer_;        // the player-message session
    int driveCount_ = 0;                  // record drives reported by GCB_ready
    std::uint32_t version_ = 0;           // packed server software version; 0 until read
    std::string serialNumber_;            // empty until read
    int powerMode_ = 3;                   // 1 RUN, 2 STANDBY, 3 unknown
    const CAbortToken* abort_ = nullptr;  // lent to every wait; null: not abortable; not owned

    static inline std::uint32_t requiredVersion_ = 0;  // servers below this version are refused
};
