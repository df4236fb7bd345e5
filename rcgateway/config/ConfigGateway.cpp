/*
 * Turns the embedder's (type, index) destinations into destination names, creates one CONFIG or
 * STATUS command per request and sends it, then maps each completion or CONFIG update back to
 * (type, index) for the listener. Single commands get their id through sendWithId; paged reads put
 * the id on a composite that sends its own pages. Every completion method returns quietly when no
 * listener is set.
 */
#include "ConfigGateway.h"

#include "CmdGateway.h"
#include "ConfigCmds.h"
#include "ConfigGWCB.h"
#include "GatewayBase.h"
#include "Packet.h"
#include "RcCmdSimpleCB.h"
#include "RcKeywords.h"
#include "UpdateCodes.h"

using namespace RcKeywords;

namespace {
// Update values arrive as intptr_t holding a C string pointer; a zero value becomes an empty text.
std::string textValue(intptr_t v) {
    const char* text = reinterpret_cast<const char*>(v);
    return text ? std::string(text) : std::string();
}
}  // namespace

ConfigGateway::ConfigGateway(GatewayBase* gateway, ConfigGWCB* cb) : listener(cb), gateway_(gateway) {}

std::string ConfigGateway::destName(int type, int index) const {
    if (type == GWDest::Playout) return gateway_->getPOZName(index);
    if (type == GWDest::Server) return ServerDestId;
    return "<illegal destination>";
}

GWDest ConfigGateway::destFromName(const std::string& name) const {
    if (name == ServerDestId) return GWDest(GWDest::Server, 0);
    int found = 0;
    for (int i = 0;; ++i) {
        std::string zone = gateway_->getPOZName(i);
        // Zone names are read until the first empty one; for example, zones A, B, A with the name
        // A give index 2.
        if (zone.empty()) break;
        if (zone == name) found = i;
    }
    return GWDest(GWDest::Playout, found);
}

namespace {
// Gives cmd the next command id and sends it; returns the id.
int sendWithId(GatewayBase* gateway, RcCmd* cmd) {
    CmdGateway* cg = gateway->getCmdGateway();
    int id = cg->nextCmdId();
    // The id is set before SendPkt because a completion, which reports cmd->id(), can run on the
    // receive thread as soon as the command is in the table.
    cmd->setId(id);
    cg->SendPkt(cmd);
    return id;
}
}  // namespace

int ConfigGateway::getCats(int type, int index) {
    return sendWithId(gateway_, new RcCmd_CFG_CATS(this, destName(type, index)));
}

int ConfigGateway::listHeading(int type, int index, const std::string& listName) {
    CompCmd_CFG_LIST_HEADING* comp = new CompCmd_CFG_LIST_HEADING(gateway_, destName(type, index), listName);
    GW_refct hold(comp);  // keeps the composite alive while its first page is sent
    // The composite's id is drawn here and its page commands never get setId, so the listener sees
    // one id for the whole list.
    comp->cmdId = gateway_->getCmdGateway()->nextCmdId();
    comp->send_page(1);
    return comp->cmdId;
}

int ConfigGateway::readList(int type, int index, const std::string& category, const std::string& listName) {
    CompCmd_CFG_READ_LIST* comp =
        new CompCmd_CFG_READ_LIST(gateway_, destName(type, index), category, listName);
    GW_refct hold(comp);
    comp->cmdId = gateway_->getCmdGateway()->nextCmdId();
    comp->send_page(1);
    return comp->cmdId;
}

int ConfigGateway::ReadItem(int type, int index, const std::string& category, const std::string& item) {
    // No composite is held; the completion reaches this object through the callback adaptor set
    // below.
    RcCmd_CFG_READ_ITEM* cmd = new RcCmd_CFG_READ_ITEM(nullptr, destName(type, index), category, item);
    cmd->setCallback(MakeCallBack(this, &ConfigGateway::ACK_CFG_READ_ITEM));
    return sendWithId(gateway_, cmd);
}

int ConfigGateway::setItem(int type, int index, const std::string& category, const std::string& item,
                           const std::string& value) {
    return sendWithId(gateway_, new RcCmd_CFG_SET_ITEM(this, destName(type, index), category, item, value));
}

int ConfigGateway::setConfigUpdates(int type, int index, bool on) {
    // This is a STATUS command: UPDATE with an empty value, followed by CONFIG ON or OFF, switches
    // the update subscription.
    RcCmdSimpleCB* cmd = new RcCmdSimpleCB(kw_STATUS, destName(type, index), false);
    cmd->getPacket().AddParam(kw_UPDATE, "");
    cmd->getPacket().AddParam(kw_CONFIG, on ? val_ON : val_OFF);
    cmd->setCallback(MakeCallBack(this, &ConfigGateway::ACK_CFG_CONFIG_UPDATES));
    return sendWithId(gateway_, cmd);
}

bool ConfigGateway::HandleUpdate(Packet& pkt, int code, intptr_t, intptr_t, intptr_t, intptr_t v4,
                                 intptr_t v5, intptr_t v6) {
    // Other update codes return false and are left to other handlers; a CONFIG update with no
    // listener is still claimed.
    if (code != UPD_CONFIG) return false;
    if (!listener) return true;
    // For an update, the packet's source names the destination, whereas completions use their own
    // request's destination id.
    GWDest d = destFromName(pkt.GetSourceId());
    listener->CGCB_update(d.type, d.index, textValue(v4), textValue(v5), textValue(v6));
    return true;
}

void ConfigGateway::ACK_CFG_CATS(RcCmd_CFG_CATS* cmd, GWCmdResult& result) {
    if (!listener) return;
    // The request packet's destination, not the reply, gives the listener's (type, index).
    GWDest d = destFromName(cmd->getPacket().GetDestId());
    listener->CGCB_ack_cats(cmd->id(), d.type, d.index, result, cmd->categories);
}

void ConfigGateway::ACK_CFG_LIST_HEADING(CompCmd_CFG_LIST_HEADING* comp, GWCmdResult& result) {
    if (!listener) return;
    // The composite keeps the destination name it was created with, since its page commands come
    // and go.
    GWDest d = destFromName(comp->dest);
    listener->CGCB_ack_list_heading(comp->cmdId, d.type, d.index, result, comp->listName, comp->items);
}

void ConfigGateway::ACK_CFG_READ_LIST(CompCmd_CFG_READ_LIST* comp, GWCmdResult& result) {
    if (!listener) return;
    GWDest d = destFromName(comp->dest);
    listener->CGCB_ack_read_list(comp->cmdId, d.type, d.index, result, comp->category, comp->listName,
                                 comp->values);
}

void ConfigGateway::ACK_CFG_READ_ITEM(RcCmd_CFG_READ_ITEM* cmd, GWCmdResult& result) {
    if (!listener) return;
    GWDest d = destFromName(cmd->getPacket().GetDestId());
    listener->CGCB_ack_read_item(cmd->id(), d.type, d.index, result, cmd->category, cmd->item, cmd->value);
}

void ConfigGateway::ACK_CFG_SET_ITEM(RcCmd_CFG_SET_ITEM* cmd, GWCmdResult& result) {
    if (!listener) return;
    GWDest d = destFromName(cmd->getPacket().GetDestId());
    bool ok = result.code == GWCmdResult::OK;
    // On OK the names echoed by the server are passed; otherwise the parsed fields may be empty,
    // so the requested names are passed instead.
    listener->CGCB_ack_set_item(cmd->id(), d.type, d.index, result, ok ? cmd->category : cmd->reqCategory,
                                ok ? cmd->item : cmd->reqItem, cmd->reboot);
}

void ConfigGateway::ACK_CFG_CONFIG_UPDATES(RcCmdSimpleCB* cmd, GWCmdResult& result) {
    if (!listener) return;
    GWDest d = destFromName(cmd->getPacket().GetDestId());
    listener->CGCB_ack_config_updates(cmd->id(), d.type, d.index, result);
}
