// Gateway: the client's whole view of one server over one remote-control connection. It owns the
// command dispatcher (CmdGateway) and the sub-gateways (configuration, online, browse, one playout
// gateway per zone, one record gateway per CD drive); it runs the start-up exchange (WHO, STATUS
// DRIVES when drives are wanted, VERSION) that ends in GatewayCB::GCB_ready, reads, sets and follows
// the power mode and relays broadcasts to its listener. It routes the updates its dispatcher accepts
// to the sub-gateways, which see it only as a GatewayBase.
// Threads: the senders run on the caller's thread; acknowledgements, the start-up steps after WHO,
// updates and every listener call run on the connection's receive thread. No lock of its own: the
// zones and drives are filled on the receive thread before GCB_ready and only read afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GWCmdResult.h"
#include "GatewayBase.h"
#include "RcVersion.h"

class BrowseGateway;
class CmdGateway;
class ConfigGateway;
class GatewayCB;
class NetGateway;
class Packet;
class PlayoutGateway;
class RcCmdSimpleCB;
class RcCmd_GetPowerMode;
class RcCmd_STATUS_DRIVES;
class RcCmd_VERSION;
class RcCmd_WHO_DEST;
class RecordGateway;

class Gateway final : public GatewayBase {
  public:
    // Start-up states.
    enum : int {
        GWINIT_START = 0,
        GWINIT_SENTWHO = 1,
        GWINIT_SENTCD = 2,
        GWINIT_SENTVERSION = 3,
        GWINIT_READY = 4,
    };

    // listener may be null; *listener must outlive this gateway.
    Gateway(const std::string& name, GatewayCB* listener);
    // Releases every registered command first, then destroys the sub-gateways and the dispatcher.
    // REQUIRES: the connection's receive thread has stopped.
    ~Gateway();
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    // A process-wide instance slot (not used by the application).
    static bool createInstance(const std::string& name, GatewayCB* listener);
    static bool destroyInstance();
    static Gateway* instance();

    std::string getName() const override { return name_; }
    // One receive step of the dispatcher's connection; -1 without a connection.
    int sockReadable();

    // Starts the start-up exchange; false once WHO has been answered.
    bool GetDests(bool wantZones, bool wantDrives, bool wantBrowse);
    int ping();
    int SetPowerMode(int mode);
    int PollPowerMode();
    int GetPowerUpdates(bool on);

    // Called by CmdGateway on the receive thread; the routing is in GatewayUpdates.cpp.
    bool RouteUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
                     intptr_t v6) override;
    bool HandlePowerUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                           intptr_t v5, intptr_t v6);
    void relayBroadcast(const std::string& message, const std::string& type,
                        const std::string& detail) override;

    // Completions of the gateway's commands.
    void ACK_WHO(RcCmd_WHO_DEST* cmd, GWCmdResult& result);
    // The most record gateways made: a drive count from the server beyond it is capped with a Warn.
    static constexpr int kMaxDrives = 255;
    void ACK_STATUS_DRIVES(RcCmd_STATUS_DRIVES* cmd, GWCmdResult& result);
    void ACK_VERSION(RcCmd_VERSION* cmd, GWCmdResult& result);
    void ACK_ping(RcCmdSimpleCB* cmd, GWCmdResult& result);
    void ACK_SetPowerMode(RcCmdSimpleCB* cmd, GWCmdResult& result);
    void ACK_PollPowerMode(RcCmd_GetPowerMode* cmd, GWCmdResult& result);
    void ACK_PowerPoll(RcCmd_GetPowerMode* cmd, GWCmdResult& result);
    void ACK_PowerUpdates(RcCmdSimpleCB* cmd, GWCmdResult& result);

    // Zones, by 0-based index in WHO reply order.
    int numPOZ() const { return static_cast<int>(zones_.size()); }
    PlayoutGateway* getPOZ(int index) const;
    std::string getPOZName(int index) const override;
    bool setCurrentPOZ(int index);
    int currentPOZ() const { return currentPOZ_; }
    // Record gateways, by 1-based drive number.
    int numRG() const { return static_cast<int>(drives_.size()); }
    RecordGateway* getRG(int drive) const;
    bool setCurrentRG(int drive);
    int currentRGNum() const { return currentRG_; }
    RecordGateway* currentRG() const { return getRG(currentRG_); }

    int getPowerMode() const { return powerMode_; }
    int initState() const { return state_; }
    bool haveServer() const { return haveServer_; }
    const RcVersion& serverVersion() const override { return version_; }
    CmdGateway* getCmdGateway() const override { return cmdgw_.get(); }
    ConfigGateway* getConfigGateway() const override { return configgw_.get(); }
    NetGateway* getNetGateway() const { return netgw_.get(); }
    BrowseGateway* getBrowseGateway() const override { return browsegw_.get(); }
    GatewayCB* listener() const { return listener_; }
    Gateway* gateway() override { return this; }

  private:
    int getVersion_();
    bool RoutePlayUpdate_(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                          intptr_t v5, intptr_t v6);
    bool RouteTrackDBUpdate_(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                             intptr_t v5, intptr_t v6);

    GatewayCB* listener_;                      // may be null
    std::string name_;                         // source id of every packet sent
    std::unique_ptr<NetGateway> netgw_;        // from the start of the start-up exchange
    std::unique_ptr<BrowseGateway> browsegw_;  // when browsing is wanted
    std::unique_ptr<ConfigGateway> configgw_;
    std::unique_ptr<CmdGateway> cmdgw_;
    int state_ = GWINIT_START;
    RcVersion version_;  // the server's software version; 0 until known
    bool haveServer_ = false;
    bool wantZones_ = false;
    bool wantDrives_ = false;
    bool wantBrowse_ = false;
    std::vector<std::pair<std::string, std::unique_ptr<PlayoutGateway>>> zones_;
    int currentPOZ_ = 0;
    std::vector<std::unique_ptr<RecordGateway>> drives_;  // drive n at n - 1
    int currentRG_ = 1;
    int powerMode_ = 3;  // PowerMode; UNKNOWN at first
};
