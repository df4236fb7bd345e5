/*
 * Runs the client side of one server connection. The constructor makes the configuration gateway
 * and the dispatcher. GetDests starts the start-up exchange, and each acknowledgement moves state_
 * on: WHO, then STATUS DRIVES only when drives are wanted, then VERSION, ending in GCB_ready.
 * Senders go through sendWithCallback, which binds a Gateway ack method as the command's callback
 * and hands the command to the CmdGateway. Power mode is kept in powerMode_ from polls and power
 * updates and relayed to the listener.
 */
#include "Gateway.h"

#include "BrowseGateway.h"
#include "CmdGateway.h"
#include "ConfigGateway.h"
#include "GWLog.h"
#include "GatewayCB.h"
#include "GatewayCmds.h"
#include "NetGateway.h"
#include "ParamHelpers.h"
#include "PlayoutGateway.h"
#include "RcCmdSimpleCB.h"
#include "RcConnection.h"
#include "RcEnums.h"
#include "RcKeywords.h"
#include "RcText.h"
#include "RecordGateway.h"
#include "UpdateCodes.h"

using namespace RcKeywords;

namespace {
// The slot behind createInstance, destroyInstance and instance; the Gateway it points at is
// deleted through it.
Gateway* g_instance = nullptr;

// Sets cmd's callback to gateway's ack, gives it an id when withId and sends it; returns its id.
template <typename Cmd>
int sendWithCallback(Gateway* gateway, Cmd* cmd, void (Gateway::*ack)(Cmd*, GWCmdResult&), bool withId) {
    // The callback and id are in place before SendPkt. With withId false the command keeps
    // whatever id it already carries, and that id is the one returned.
    cmd->setCallback(MakeCallBack(gateway, ack));
    CmdGateway* cg = gateway->getCmdGateway();
    if (withId) cmd->setId(cg->nextCmdId());
    int id = cmd->id();
    cg->SendPkt(cmd);
    return id;
}
}  // namespace

Gateway::Gateway(const std::string& name, GatewayCB* listener)
    : listener_(listener),
      name_(name),
      configgw_(new ConfigGateway(this, nullptr)),
      cmdgw_(new CmdGateway(this)) {}

Gateway::~Gateway() {
    // Pending commands point into the sub-gateways (and composites of theirs): release them first.
    cmdgw_->clearConnection();
    cmdgw_->clear_ackhandlers();
    netgw_.reset();
    browsegw_.reset();
    configgw_.reset();
    cmdgw_.reset();
    zones_.clear();
    drives_.clear();
}

// Any existing instance is deleted first, so pointers obtained from instance() before this call
// are left dangling.
bool Gateway::createInstance(const std::string& name, GatewayCB* listener) {
    delete g_instance;
    g_instance = new Gateway(name, listener);
    return g_instance != nullptr;
}

bool Gateway::destroyInstance() {
    if (!g_instance) return false;
    delete g_instance;
    g_instance = nullptr;
    return true;
}

Gateway* Gateway::instance() {
    return g_instance;
}

int Gateway::sockReadable() {
    RcConnection* connection = cmdgw_->getConnection();
    if (!connection) {
        GWLogMsg(GWL_Warn, "Gateway::sockReadable - no rcconnection !");
        return -1;
    }
    return connection->sockReadable();
}

// Only the first call, or a repeat before WHO is answered, goes ahead. A repeat updates the wanted
// kinds and sends WHO again, but makes no new net or browse gateway. Example: two calls in a row
// send two WHOs; the first answer moves state_ past GWINIT_SENTWHO, so ACK_WHO warns about the
// second and ignores it.
bool Gateway::GetDests(bool wantZones, bool wantDrives, bool wantBrowse) {
    if (state_ != GWINIT_START && state_ != GWINIT_SENTWHO) {
        GWLogMsg(GWL_Warn, "Gateway :: GetDests repeated call");
        return false;
    }
    wantZones_ = wantZones;
    wantDrives_ = wantDrives;
    wantBrowse_ = wantBrowse;
    if (state_ == GWINIT_START) {
        GWLogMsg(GWL_Debug, "Gateway :: GetDests GWINIT_START");
        netgw_.reset(new NetGateway(this));
        if (wantBrowse_) browsegw_.reset(new BrowseGateway(this));
    } else {
        GWLogMsg(GWL_Debug, "Gateway :: GetDests GWINIT_SENTWHO");
    }
    state_ = GWINIT_SENTWHO;
    cmdgw_->SendPkt(new RcCmd_WHO_DEST(this));
    return true;
}

// Only a WHO answered while in GWINIT_SENTWHO counts; any later one is logged and dropped.
void Gateway::ACK_WHO(RcCmd_WHO_DEST* cmd, GWCmdResult&) {
    if (state_ != GWINIT_SENTWHO) {
        GWLogMsg(GWL_Warn, "Gateway::ACK_WHO state != GWINIT_SENTWHO");
        return;
    }
    GWLogMsg(GWL_Debug, "Gateway::ACK_WHO state GWINIT_SENTWHO");
    haveServer_ = cmd->haveServer;
    if (!haveServer_) GWLogMsg(GWL_Warn, "Gateway::ACK_WHO - no server destination !");
    if (wantZones_) {
        for (const std::string& name : cmd->dests) {
            // Each zone's index is the zone count before it is added, so indices follow the reply
            // order from 0. With wantZones_ false the names are not kept.
            int i = numPOZ();
            GWLogMsg(GWL_Debug, "ACK_WHO - adding destination %i %s", i, name.c_str());
            zones_.emplace_back(name, std::unique_ptr<PlayoutGateway>(new PlayoutGateway(this, name, i)));
        }
        if (zones_.empty()) {
            GWLogMsg(GWL_Warn, "Gateway::ACK_WHO - no playout destinations !");
        } else {
            GWLogMsg(GWL_Debug, "Gateway::ACK_WHO - got %i destinations", numPOZ());
        }
    }
    // Drive discovery is a separate round trip only when drives are wanted; otherwise VERSION
    // follows WHO directly.
    if (wantDrives_) {
        state_ = GWINIT_SENTCD;
        cmdgw_->SendPkt(new RcCmd_STATUS_DRIVES(this));
    } else {
        getVersion_();
    }
}

void Gateway::ACK_STATUS_DRIVES(RcCmd_STATUS_DRIVES* cmd, GWCmdResult&) {
    if (state_ != GWINIT_SENTCD) {
        GWLogMsg(GWL_Warn, "ACK_STATUS_DRIVES - state != GWINIT_SENTCD");
        return;
    }
    GWLogMsg(GWL_Debug, "ACK_STATUS_DRIVES - state  GWINIT_SENTCD");
    // Example: a count of 300 yields 255 record gateways numbered 1 to 255. A count of 0 yields
    // none and a warning, and start-up still goes on to VERSION.
    int count = cmd->numDrives;
    if (count > kMaxDrives) {
        GWLogMsg(GWL_Warn, "Gateway::ACK_STATUS_DRIVES - drive count %i capped at %i", count, kMaxDrives);
        count = kMaxDrives;
    }
    for (int n = 1; n <= count; ++n) {
        GWLogMsg(GWL_Debug, "ACK_STATUS_DRIVES - adding drive %i", n);
        drives_.emplace_back(new RecordGateway(this, n));
    }
    if (drives_.empty()) {
        GWLogMsg(GWL_Warn, "Gateway::ACK_STATUS_DRIVES - no record drives!");
    } else {
        GWLogMsg(GWL_Debug, "Gateway::ACK_STATUS_DRIVES - got %i drives", numRG());
    }
    getVersion_();
}

int Gateway::getVersion_() {
    state_ = GWINIT_SENTVERSION;
    int id = sendWithCallback(this, new RcCmd_VERSION(), &Gateway::ACK_VERSION, true);
    GWLogMsg(GWL_Debug, "Gateway :: getVersion_ - sent RcCmd_VERSION command");
    return id;
}

// Ends start-up whatever result holds. The listener learns whether a server destination exists and
// how many zones and drives were made.
void Gateway::ACK_VERSION(RcCmd_VERSION* cmd, GWCmdResult&) {
    state_ = GWINIT_READY;
    version_ = cmd->version;
    if (listener_) listener_->GCB_ready(haveServer_, numPOZ(), numRG());
}

int Gateway::ping() {
    int id =
        sendWithCallback(this, new RcCmdSimpleCB(kw_PING, ServerDestId, false), &Gateway::ACK_ping, true);
    GWLogMsg(GWL_Debug, "Gateway :: ping - sent ping command");
    return id;
}

void Gateway::ACK_ping(RcCmdSimpleCB* cmd, GWCmdResult& result) {
    if (listener_) listener_->GCB_ack_ping(cmd->id(), result);
}

// mode is cast to PowerMode and sent by its toString name as SYSTEM POWER MODE <name>. The answer
// goes only to the listener and leaves powerMode_ as it is.
int Gateway::SetPowerMode(int mode) {
    std::string name = toString(static_cast<PowerMode>(mode));
    RcCmdSimpleCB* cmd = new RcCmdSimpleCB(kw_SYSTEM, ServerDestId, false);
    cmd->getPacket().AddParam(kw_POWER, "");
    cmd->getPacket().AddParam(kw_MODE, name);
    int id = sendWithCallback(this, cmd, &Gateway::ACK_SetPowerMode, true);
    GWLogMsg(GWL_Debug, "Gateway :: SetPowerMode - sent $POWER$<MODE>%s command", name.c_str());
    return id;
}

void Gateway::ACK_SetPowerMode(RcCmdSimpleCB* cmd, GWCmdResult& result) {
    if (listener_) listener_->GCB_ack_set_power_mode(cmd->id(), result);
}

int Gateway::PollPowerMode() {
    int id = sendWithCallback(this, new RcCmd_GetPowerMode(), &Gateway::ACK_PollPowerMode, true);
    GWLogMsg(GWL_Debug, "Gateway :: PollPowerMode - sent RcCmd_GetPowerMode command");
    return id;
}

// Reports the mode only through GCB_ack_get_power_mode with the command id. Unlike the poll that
// GetPowerUpdates sends, it leaves powerMode_ and GCB_power_mode alone.
void Gateway::ACK_PollPowerMode(RcCmd_GetPowerMode* cmd, GWCmdResult& result) {
    if (listener_) listener_->GCB_ack_get_power_mode(cmd->id(), cmd->mode, result);
}

int Gateway::GetPowerUpdates(bool on) {
    const char* onOff = onOffWord(on);
    RcCmdSimpleCB* cmd = new RcCmdSimpleCB(kw_STATUS, ServerDestId, false);
    cmd->getPacket().AddParam(kw_UPDATE, "");
    cmd->getPacket().AddParam(kw_POWER, "");
    cmd->getPacket().AddParam(kw_MODE, onOff);
    int id = sendWithCallback(this, cmd, &Gateway::ACK_PowerUpdates, true);
    GWLogMsg(GWL_Debug, "Gateway :: GetPowerUpdates - sent $STATUS$<UPDATE><POWER><MODE>%s command", onOff);
    // Turning updates on also polls once, routed to ACK_PowerPoll, so powerMode_ becomes current
    // without waiting for the first change. That poll gets no new id, and its id is not returned.
    if (on) {
        sendWithCallback(this, new RcCmd_GetPowerMode(), &Gateway::ACK_PowerPoll, false);
        GWLogMsg(GWL_Debug, "Gateway :: SetPowerUpdates - sent RcCmd_GetPowerMode command");
    }
    return id;
}

void Gateway::ACK_PowerUpdates(RcCmdSimpleCB* cmd, GWCmdResult& result) {
    if (listener_) listener_->GCB_ack_power_updates(cmd->id(), result);
}

void Gateway::ACK_PowerPoll(RcCmd_GetPowerMode* cmd, GWCmdResult& result) {
    // A failed poll leaves powerMode_ and the listener untouched.
    if (result.code != GWCmdResult::OK) return;
    powerMode_ = cmd->mode;
    if (listener_) listener_->GCB_power_mode(powerMode_);
}

bool Gateway::HandlePowerUpdate(Packet&, int code, intptr_t v1, intptr_t, intptr_t, intptr_t, intptr_t,
                                intptr_t) {
    // false tells the caller this was not a power update.
    if (code != UPD_POWER) return false;
    static const int kModes[] = {PM_RUN, PM_STANDBY, PM_RESTART, PM_SHUTDOWN, PM_DROWSY, PM_SLEEP};
    // v1 indexes the table: v1 1 gives PM_STANDBY, while v1 6 or -1 gives PM_UNKNOWN.
    powerMode_ = v1 >= 0 && v1 < 6 ? kModes[v1] : PM_UNKNOWN;
    if (listener_) listener_->GCB_power_mode(powerMode_);
    return true;
}

void Gateway::relayBroadcast(const std::string& message, const std::string& type, const std::string& detail) {
    if (listener_) listener_->GCB_broadcast(message, type, detail);
}

PlayoutGateway* Gateway::getPOZ(int index) const {
    // An out-of-range zone index gives null, an empty name or false, rather than failing.
    if (index < 0 || index >= numPOZ()) return nullptr;
    return zones_[index].second.get();
}

std::string Gateway::getPOZName(int index) const {
    if (index < 0 || index >= numPOZ()) return std::string();
    return zones_[index].first;
}

bool Gateway::setCurrentPOZ(int index) {
    if (index < 0 || index >= numPOZ()) return false;
    currentPOZ_ = index;
    return true;
}

RecordGateway* Gateway::getRG(int drive) const {
    // Drive n is stored at n - 1, so drive 0 or numRG() + 1 gives null.
    if (drive < 1 || drive > numRG()) return nullptr;
    return drives_[drive - 1].get();
}

bool Gateway::setCurrentRG(int drive) {
    // currentRG_ starts at 1, so currentRG() is null until drives exist and then names drive 1.
    if (drive < 1 || drive > numRG()) return false;
    currentRG_ = drive;
    return true;
}
