// ConfigGateway: reads and sets a server's configuration items per destination (the server or a
// playout zone): the category list, the headings and the values of a list (both paged), single
// items, and the subscription to configuration updates, which it passes on. Results go to one
// ConfigGWCB listener. Created by its Gateway, which owns it.
// Threads: the senders run on the caller's thread; replies, follow-up pages, updates and listener
// calls on the connection's receive thread. No lock.
#pragma once

#include <cstdint>
#include <string>

#include "GWCmdResult.h"
#include "GWDest.h"
#include "GatewayBase.h"

class CompCmd_CFG_LIST_HEADING;
class CompCmd_CFG_READ_LIST;
class ConfigGWCB;
class Packet;
class RcCmdSimpleCB;
class RcCmd_CFG_CATS;
class RcCmd_CFG_READ_ITEM;
class RcCmd_CFG_SET_ITEM;

class ConfigGateway {
  public:
    // *gateway must outlive this object; listener may be null.
    ConfigGateway(GatewayBase* gateway, ConfigGWCB* listener);
    ConfigGateway(const ConfigGateway&) = delete;
    ConfigGateway& operator=(const ConfigGateway&) = delete;

    // The listener; set directly by the embedder, null for none. *listener must outlive its use.
    ConfigGWCB* listener;

    // Type 1 the zone's name (empty for an index out of range), 2 "server", else
    // "<illegal destination>".
    std::string destName(int type, int index) const;
    // "server" gives {2, 0}; another name {1, the last zone index carrying it}, {1, 0} when none.
    GWDest destFromName(const std::string& name) const;

    // Each returns the command id at once; the outcome reaches the listener later.
    int getCats(int type, int index);
    int listHeading(int type, int index, const std::string& listName);
    int readList(int type, int index, const std::string& category, const std::string& listName);
    int ReadItem(int type, int index, const std::string& category, const std::string& item);
    int setItem(int type, int index, const std::string& category, const std::string& item,
                const std::string& value);
    int setConfigUpdates(int type, int index, bool on);

    // Called by CmdGateway for CONFIG updates (code 12).
    bool HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
                      intptr_t v6);

    // Completions.
    void ACK_CFG_CATS(RcCmd_CFG_CATS* cmd, GWCmdResult& result);
    void ACK_CFG_LIST_HEADING(CompCmd_CFG_LIST_HEADING* comp, GWCmdResult& result);
    void ACK_CFG_READ_LIST(CompCmd_CFG_READ_LIST* comp, GWCmdResult& result);
    void ACK_CFG_READ_ITEM(RcCmd_CFG_READ_ITEM* cmd, GWCmdResult& result);
    void ACK_CFG_SET_ITEM(RcCmd_CFG_SET_ITEM* cmd, GWCmdResult& result);
    void ACK_CFG_CONFIG_UPDATES(RcCmdSimpleCB* cmd, GWCmdResult& result);

    Gateway* gateway() const { return GatewayOf(gateway_); }

  private:
    GatewayBase* gateway_;
};
