/*
 * Turns each request into a command object sent to the server through sendCommand, with a member
 * of this class bound as its acknowledgement, which runs on the receive thread. Result
 * acknowledgements only pass the outcome to the listener; the internal acknowledgements and
 * HandleUpdate also write the mirror (online state, session id, queue and service states) before
 * telling the listener. Each subscription, when turned on, first sends a plain status read whose
 * internal acknowledgement seeds the mirror, then the STATUS UPDATE request, so the listener sees
 * the current state before the first update.
 */
#include "NetGateway.h"

#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "NetGWCB.h"
#include "ParamHelpers.h"
#include "RcCmdSimpleCB.h"
#include "RcCmd_LOOKUP.h"
#include "RcCmd_ONLINE_WANT.h"
#include "RcCmd_STATUS_LOOKUP.h"
#include "RcCmd_STATUS_LOOKUP_SERVICE.h"
#include "RcCmd_STATUS_ONLINE.h"
#include "RcCmd_STATUS_ONLINE_ID.h"
#include "RcCmd_UPDATE_TRACKDB.h"
#include "RcKeywords.h"
#include "RcText.h"
#include "RcVersion.h"
#include "SendCommand.h"
#include "UpdateCodes.h"

using namespace RcKeywords;

NetGateway::NetGateway(GatewayBase* gateway) : gateway_(gateway) {}

// Every request but do_lookup goes through here; it returns the command id from sendCommand, and
// withId is false only for the internal first reads of the subscriptions, whose ids are dropped.
template <typename Cmd, typename Ack>
int NetGateway::send_(Cmd* cmd, Ack ack, bool withId) {
    return sendCommand(gateway_, this, cmd, ack, withId);
}

// ---- requests

int NetGateway::go_online(bool wanted) {
    const int id = send_(new RcCmd_ONLINE_WANT(wanted), &NetGateway::ack_go_online);
    GWLogMsg(GWL_Debug, "NetGateway :: sent go_online %d", wanted ? 1 : 0);
    return id;
}

int NetGateway::poll_status_online() {
    const int id = send_(new RcCmd_STATUS_ONLINE(), &NetGateway::ack_STATUS_ONLINE);
    GWLogMsg(GWL_Debug, "NetGateway:: STATUS ONLINE sent tid %i", id);
    return id;
}

int NetGateway::poll_status_online_id(const std::string& sessionId) {
    const int id = send_(new RcCmd_STATUS_ONLINE_ID(sessionId), &NetGateway::ack_STATUS_ONLINE_ID);
    GWLogMsg(GWL_Debug, "NetGateway:: STATUS ONLINE ID sent tid %i", id);
    return id;
}

int NetGateway::poll_status_lookup() {
    const int id = send_(new RcCmd_STATUS_LOOKUP(), &NetGateway::ack_STATUS_LOOKUP);
    GWLogMsg(GWL_Debug, "NetGateway::poll_status_lookup() STATUS LOOKUP sent");
    return id;
}

int NetGateway::do_lookup() {
    // Built by hand instead of through send_: the id comes from CmdGateway's counter and is set
    // before SendPkt, so the id returned here is the one cmd->id() later gives the listener.
    auto* cmd = new RcCmd_UPDATE_TRACKDB(this);  // completes into ack_UPDATE_TRACKDB directly
    CmdGateway* cg = gateway_->getCmdGateway();
    const int id = cg->nextCmdId();
    cmd->setId(id);
    cg->SendPkt(cmd);
    GWLogMsg(GWL_Debug, "NetGateway::do_lookup - sent UPDATE TRACKDB");
    return id;
}

int NetGateway::stop_lookup() {
    // Builds ONLINE UPDATE TRACKDB ABORT, each added parameter carrying an empty value.
    auto* cmd = new RcCmdSimpleCB(kw_ONLINE, ServerDestId, false);
    cmd->getPacket().AddParam(kw_UPDATE, "");
    cmd->getPacket().AddParam(kw_TRACKDB, "");
    cmd->getPacket().AddParam(kw_ABORT, "");
    const int id = send_(cmd, &NetGateway::ack_stop_lookup);
    GWLogMsg(GWL_Debug, "NetGateway::stop_lookup - sent UPDATE TRACKDB ABORT");
    return id;
}

int NetGateway::do_lookup_service(uint32_t albumId, int itemKinds) {
    const int id = send_(new RcCmd_LOOKUP(albumId, itemKinds), &NetGateway::ack_LOOKUP);
    GWLogMsg(GWL_Debug, "NetGateway::do_lookup_service - sent RcCmd_LOOKUP");
    return id;
}

int NetGateway::cancel_lookup_service() {
    // LOOKUP MEDIA ABORT, the counterpart of the LOOKUP MEDIA request that do_lookup_service
    // sends.
    auto* cmd = new RcCmdSimpleCB(kw_LOOKUP, ServerDestId, false);
    cmd->getPacket().AddParam(kw_MEDIA, "");
    cmd->getPacket().AddParam(kw_ABORT, "");
    const int id = send_(cmd, &NetGateway::ack_cancel_lookup_service);
    GWLogMsg(GWL_Debug, "NetGateway::cancel_lookup_service sent LOOKUP MEDIA ABORT tid %i", id);
    return id;
}

int NetGateway::poll_status_lookup_service() {
    const int id = send_(new RcCmd_STATUS_LOOKUP_SERVICE(), &NetGateway::ack_STATUS_LOOKUP_SERVICE);
    GWLogMsg(GWL_Debug, "NetGateway::poll_status_lookup_service() STATUS LOOKUP SERVICE sent");
    return id;
}

// ---- subscriptions

RcCmdSimpleCB* NetGateway::subscription_(std::initializer_list<const char*> tags, const char* what, bool on) {
    // Example: tags {LOOKUP}, what SERVICE and on true give STATUS UPDATE LOOKUP SERVICE, with
    // onOffWord(true) as the value of SERVICE.
    auto* cmd = new RcCmdSimpleCB(kw_STATUS, ServerDestId, false);
    cmd->getPacket().AddParam(kw_UPDATE, "");
    for (const char* tag : tags) cmd->getPacket().AddParam(tag, "");
    cmd->getPacket().AddParam(what, onOffWord(on));
    return cmd;
}

int NetGateway::set_updates_online(bool on) {
    if (on) {
        // Sent before the subscription so its reply, handled by ack_internal_STATUS_ONLINE, seeds
        // onlineState_ and sessionId_; turning updates off sends no read and leaves the mirror as
        // last reported.
        send_(new RcCmd_STATUS_ONLINE(), &NetGateway::ack_internal_STATUS_ONLINE, false);
        GWLogMsg(GWL_Debug, "NetGateway::set_updates_online sent STATUS ONLINE");
    }
    const int id = send_(subscription_({}, kw_ONLINE, on), &NetGateway::ack_online_updates);
    GWLogMsg(GWL_Debug, "NetGateway:: STATUS UPDATE ONLINE %i sent", on ? 1 : 0);
    return id;
}

int NetGateway::set_updates_lookup(bool on) {
    if (on) {
        send_(new RcCmd_STATUS_LOOKUP(), &NetGateway::ack_internal_STATUS_LOOKUP, false);
        GWLogMsg(GWL_Debug, "NetGateway::set_updates_lookup() STATUS LOOKUP sent");
    }
    RcCmdSimpleCB* cmd = subscription_({}, kw_LOOKUP, on);
    // NUM is asked for only from servers newer than 1.3; older ones get the request without it.
    if (gateway_->serverVersion() > RcVersion(1, 3)) cmd->getPacket().AddParam(kw_NUM, "");
    const int id = send_(cmd, &NetGateway::ack_lookup_updates);
    GWLogMsg(GWL_Debug, "NetGateway:: STATUS UPDATE LOOKUP %i sent", on ? 1 : 0);
    return id;
}

int NetGateway::set_updates_lookup_service(bool on) {
    if (on) {
        send_(new RcCmd_STATUS_LOOKUP_SERVICE(), &NetGateway::ack_internal_STATUS_LOOKUP_SERVICE, false);
        GWLogMsg(GWL_Debug, "NetGateway::set_updates_lookup_service() STATUS LOOKUP SERVICE sent");
    }
    const int id = send_(subscription_({kw_LOOKUP}, kw_SERVICE, on), &NetGateway::ack_lookup_service_updates);
    GWLogMsg(GWL_Debug, "NetGateway:: STATUS UPDATE LOOKUP SERVICE %i sent", on ? 1 : 0);
    return id;
}

// ---- updates

bool NetGateway::HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t, intptr_t, intptr_t, intptr_t,
                              intptr_t) {
    // Only v1 is used, as the ONLINE update's mode; the other values are ignored. An unknown code
    // is logged and returns false.
    switch (code) {
        case UPD_ONLINE:
            return HandleUpdate_Online(pkt, static_cast<int>(v1));
        case UPD_LOOKUP:
            return HandleUpdate_Lookup(pkt);
        case UPD_LOOKUP_SERVICE:
            return HandleUpdate_LookupService(pkt);
        default:
            GWLogMsg(GWL_Warn, "NetGateway::HandleUpdate called with unrecognized cmd %i ", code);
            return false;
    }
}

bool NetGateway::HandleUpdate_Online(Packet& pkt, int mode) {
    // Only modes 0 to 4 are accepted; any other sets the mirror to RCGW_ONLINE_UNKNOWN and returns
    // without telling the listener.
    if (mode < 0 || mode > 4) {
        onlineState_ = RCGW_ONLINE_UNKNOWN;
        GWLogMsg(GWL_Warn, "NetGateway::HandleUpdate_Online - unexpected mode %i", mode);
        return false;
    }
    // The update's mode is one below the stored state: mode 0 becomes 1 and mode 4 becomes 5.
    onlineState_ = mode + 1;
    OnlineStatus status;
    // Reads the parameters from position 2 on and ignores unknown tags; without an ID the mirror
    // keeps the previous session id while status.session_id stays empty, and missing counts stay
    // -1.
    forEachParam(pkt, 2, [&](int, const std::string& tag, const std::string& value) {
        if (tag == kw_NUM) {
            status.try_num = rcAtoi(value);
        } else if (tag == kw_TOTAL) {
            status.try_total = rcAtoi(value);
        } else if (tag == kw_STATUS) {
            status.status = value;
        } else if (tag == kw_INFO) {
            status.info = value;
        } else if (tag == kw_ID) {
            sessionId_ = value;
            status.session_id = value;
        }
    });
    if (listener_) listener_->NGCB_online(onlineState_, status);
    return true;
}

bool NetGateway::HandleUpdate_Lookup(Packet& pkt) {
    // Updates carry LOOKUP at index 1, one before a reply; the listener is told even when parsing
    // fails and gets queue_ as it stands.
    const bool ok = RcCmd_STATUS_LOOKUP::parseAck(pkt, 1, &queue_);
    if (listener_) listener_->NGCB_lookup_queue(queue_);
    return ok;
}

bool NetGateway::HandleUpdate_LookupService(Packet& pkt) {
    // parseAck writes fields as it reads them, so a failed parse can leave service_ partly
    // updated; the listener still gets it.
    const bool ok = RcCmd_STATUS_LOOKUP_SERVICE::parseAck(pkt, 1, &service_);
    if (listener_) listener_->NGCB_lookup_service(service_);
    return ok;
}

// ---- internal acknowledgements: the first reads of the subscriptions

void NetGateway::ack_internal_STATUS_ONLINE(RcCmd_STATUS_ONLINE* cmd, GWCmdResult& r) {
    // A failed first read changes neither the mirror nor the listener; the status passed on holds
    // only the session id, with its counts left at -1.
    if (r.code != GWCmdResult::OK) return;
    onlineState_ = cmd->onlineState();
    sessionId_ = cmd->sessionId();
    OnlineStatus status;
    status.session_id = sessionId_;
    if (listener_) listener_->NGCB_online(onlineState_, status);
}

void NetGateway::ack_internal_STATUS_LOOKUP(RcCmd_STATUS_LOOKUP* cmd, GWCmdResult& r) {
    if (r.code != GWCmdResult::OK) return;
    queue_ = cmd->state();
    if (listener_) listener_->NGCB_lookup_queue(queue_);
}

void NetGateway::ack_internal_STATUS_LOOKUP_SERVICE(RcCmd_STATUS_LOOKUP_SERVICE* cmd, GWCmdResult& r) {
    if (r.code != GWCmdResult::OK) return;
    service_ = cmd->state();
    if (listener_) listener_->NGCB_lookup_service(service_);
}

// ---- results of the requests: to the listener only

void NetGateway::ack_go_online(RcCmd_ONLINE_WANT* cmd, GWCmdResult r) {
    // The error type is copied because the listener takes a non-const reference; changes the
    // listener makes do not reach the command.
    if (!listener_) return;
    std::string type = cmd->errorType();
    listener_->NGCB_ack_go_online(cmd->id(), r, cmd->wanted(), type);
}

void NetGateway::ack_UPDATE_TRACKDB(RcCmd_UPDATE_TRACKDB* cmd, GWCmdResult r) {
    // Passes on the counts of the whole track database lookup.
    if (listener_) listener_->NGCB_ack_update_trackdb(cmd->id(), r, cmd->total(), cmd->failed(), cmd->left());
}

void NetGateway::ack_online_updates(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    if (listener_) listener_->NGCB_ack_online_updates(cmd->id(), r);
}

void NetGateway::ack_lookup_updates(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    if (listener_) listener_->NGCB_ack_lookup_updates(cmd->id(), r);
}

void NetGateway::ack_lookup_service_updates(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    if (listener_) listener_->NGCB_ack_lookup_service_updates(cmd->id(), r);
}

void NetGateway::ack_stop_lookup(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    if (listener_) listener_->NGCB_ack_stop_lookup(cmd->id(), r);
}

void NetGateway::ack_cancel_lookup_service(RcCmdSimpleCB* cmd, GWCmdResult& r) {
    if (listener_) listener_->NGCB_ack_cancel_lookup_service(cmd->id(), r);
}

void NetGateway::ack_STATUS_ONLINE(RcCmd_STATUS_ONLINE* cmd, GWCmdResult& r) {
    // Poll replies reach only the listener: unlike the internal acknowledgements they leave
    // onlineState_ and sessionId_ untouched, and the same holds for the lookup polls below.
    if (!listener_) return;
    std::string id = cmd->sessionId();
    listener_->NGCB_ack_status_online(cmd->id(), r, cmd->onlineState(), id);
}

void NetGateway::ack_STATUS_ONLINE_ID(RcCmd_STATUS_ONLINE_ID* cmd, GWCmdResult& r) {
    if (!listener_) return;
    OnlineStatus status = cmd->status();
    listener_->NGCB_ack_status_online_id(cmd->id(), r, cmd->onlineState(), status);
}

void NetGateway::ack_STATUS_LOOKUP(RcCmd_STATUS_LOOKUP* cmd, GWCmdResult& r) {
    if (!listener_) return;
    LookupQueueState state = cmd->state();
    listener_->NGCB_ack_status_lookup(cmd->id(), r, state);
}

void NetGateway::ack_LOOKUP(RcCmd_LOOKUP* cmd, GWCmdResult& r) {
    if (!listener_) return;
    // The session ids go by value; each NEW flag says the request started that session.
    listener_->NGCB_ack_lookup_service(cmd->id(), r, cmd->lookupSessionId(), cmd->newLookupSession(),
                                       cmd->onlineSessionId(), cmd->newOnlineSession());
}

void NetGateway::ack_STATUS_LOOKUP_SERVICE(RcCmd_STATUS_LOOKUP_SERVICE* cmd, GWCmdResult& r) {
    if (!listener_) return;
    LookupServiceState state = cmd->state();
    listener_->NGCB_ack_status_lookup_service(cmd->id(), r, state);
}
