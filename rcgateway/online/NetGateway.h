// NetGateway: the client's view of a server's online service: it asks the server to go online or
// offline, starts and stops the lookup of the whole track database (the lookup queue) and of single
// albums (the lookup service), polls and subscribes to their states, mirrors the last reported
// online state and lookup states from updates and replies, and reports to one NetGWCB listener.
// Every request goes to "server". Created by the Gateway when its start-up exchange begins and
// destroyed with it; it owns nothing but its mirror.
// Threads: requests and getters run on the caller's thread; HandleUpdate, the acknowledgements and
// the listener calls on the connection's receive thread. No lock: read the mirror from the listener
// or once updates have settled.
#pragma once

#include <cstdint>
#include <string>

#include "GWCmdResult.h"
#include "GatewayBase.h"
#include "LookupQueueState.h"
#include "LookupServiceState.h"
#include "RcEnums.h"

class NetGWCB;
class Packet;
class RcCmdSimpleCB;
class RcCmd_LOOKUP;
class RcCmd_ONLINE_WANT;
class RcCmd_STATUS_LOOKUP;
class RcCmd_STATUS_LOOKUP_SERVICE;
class RcCmd_STATUS_ONLINE;
class RcCmd_STATUS_ONLINE_ID;
class RcCmd_UPDATE_TRACKDB;

class NetGateway {
  public:
    // *gateway must outlive this object.
    explicit NetGateway(GatewayBase* gateway);
    NetGateway(const NetGateway&) = delete;
    NetGateway& operator=(const NetGateway&) = delete;

    // The listener (may be null); *listener must stay alive while set. Set it before requests.
    void setListener(NetGWCB* listener) { listener_ = listener; }
    NetGWCB* listener() const { return listener_; }

    // Requests; each returns its command id, and its result reaches the listener.
    int go_online(bool wanted);
    int poll_status_online();
    int poll_status_online_id(const std::string& sessionId);
    int poll_status_lookup();
    int do_lookup();  // the whole track database
    int stop_lookup();
    int do_lookup_service(uint32_t albumId, int itemKinds);  // itemKinds: LookupItemKinds bits
    int cancel_lookup_service();
    int poll_status_lookup_service();
    // Subscriptions; each returns the id of its STATUS UPDATE request. When on, each first reads the
    // current state into the mirror.
    int set_updates_online(bool on);
    int set_updates_lookup(bool on);
    int set_updates_lookup_service(bool on);

    // An ONLINE, LOOKUP or LOOKUP SERVICE update, from CmdGateway.
    bool HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
                      intptr_t v6);

    // The mirror.
    int online_state() const { return onlineState_; }
    const std::string& online_session_id() const { return sessionId_; }
    const LookupQueueState& get_lookup_queue_state() const { return queue_; }
    const LookupServiceState& get_lookup_service_state() const { return service_; }

    Gateway* gateway() const { return GatewayOf(gateway_); }

    // Acknowledgements (receive thread).
    void ack_go_online(RcCmd_ONLINE_WANT* cmd, GWCmdResult r);
    void ack_UPDATE_TRACKDB(RcCmd_UPDATE_TRACKDB* cmd, GWCmdResult r);
    void ack_online_updates(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ack_lookup_updates(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ack_lookup_service_updates(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ack_stop_lookup(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ack_cancel_lookup_service(RcCmdSimpleCB* cmd, GWCmdResult& r);
    void ack_STATUS_ONLINE(RcCmd_STATUS_ONLINE* cmd, GWCmdResult& r);
    void ack_STATUS_ONLINE_ID(RcCmd_STATUS_ONLINE_ID* cmd, GWCmdResult& r);
    void ack_STATUS_LOOKUP(RcCmd_STATUS_LOOKUP* cmd, GWCmdResult& r);
    void ack_LOOKUP(RcCmd_LOOKUP* cmd, GWCmdResult& r);
    void ack_STATUS_LOOKUP_SERVICE(RcCmd_STATUS_LOOKUP_SERVICE* cmd, GWCmdResult& r);
    void ack_internal_STATUS_ONLINE(RcCmd_STATUS_ONLINE* cmd, GWCmdResult& r);
    void ack_internal_STATUS_LOOKUP(RcCmd_STATUS_LOOKUP* cmd, GWCmdResult& r);
    void ack_internal_STATUS_LOOKUP_SERVICE(RcCmd_STATUS_LOOKUP_SERVICE* cmd, GWCmdResult& r);

  private:
    template <typename Cmd, typename Ack>
    int send_(Cmd* cmd, Ack ack, bool withId = true);
    // A STATUS UPDATE request to "server": UPDATE, then each tag (empty), then what with ON or OFF.
    RcCmdSimpleCB* subscription_(std::initializer_list<const char*> tags, const char* what, bool on);
    bool HandleUpdate_Online(Packet& pkt, int mode);
    bool HandleUpdate_Lookup(Packet& pkt);
    bool HandleUpdate_LookupService(Packet& pkt);

    GatewayBase* gateway_;
    NetGWCB* listener_ = nullptr;
    int onlineState_ = RCGW_ONLINE_UNKNOWN;  // an OnlineState
    std::string sessionId_;                  // the last online session id the server reported
    LookupQueueState queue_;
    LookupServiceState service_;
};
