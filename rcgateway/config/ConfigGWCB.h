// ConfigGWCB: the listener of a ConfigGateway. Every operation has an empty default; the embedder
// overrides what it uses. The destination (type, index) is that of the request. Listeners are never
// deleted through this interface. Called on the connection's receive thread; the references passed
// are valid during the call only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "CfgType.h"
#include "GWCmdResult.h"

// One heading of a configuration list: the item's name and its type.
typedef std::pair<std::string, CFG_type> CfgHeading;

class ConfigGWCB {
  public:
    virtual void CGCB_ack_cats(int /*cmdId*/, int /*destType*/, int /*destIdx*/,
                               const GWCmdResult& /*result*/,
                               const std::vector<std::string>& /*categories*/) {}
    virtual void CGCB_ack_list_heading(int /*cmdId*/, int /*destType*/, int /*destIdx*/,
                                       const GWCmdResult& /*result*/, const std::string& /*listName*/,
                                       const std::vector<CfgHeading>& /*items*/) {}
    virtual void CGCB_ack_read_list(int /*cmdId*/, int /*destType*/, int /*destIdx*/,
                                    const GWCmdResult& /*result*/, const std::string& /*category*/,
                                    const std::string& /*listName*/,
                                    const std::vector<std::string>& /*values*/) {}
    virtual void CGCB_ack_read_item(int /*cmdId*/, int /*destType*/, int /*destIdx*/,
                                    const GWCmdResult& /*result*/, const std::string& /*category*/,
                                    const std::string& /*item*/, const std::string& /*value*/) {}
    virtual void CGCB_ack_set_item(int /*cmdId*/, int /*destType*/, int /*destIdx*/,
                                   const GWCmdResult& /*result*/, const std::string& /*category*/,
                                   const std::string& /*item*/, bool /*reboot*/) {}
    virtual void CGCB_ack_config_updates(int /*cmdId*/, int /*destType*/, int /*destIdx*/,
                                         const GWCmdResult& /*result*/) {}
    // A configuration item changed on the server.
    virtual void CGCB_update(int /*destType*/, int /*destIdx*/, const std::string& /*category*/,
                             const std::string& /*item*/, const std::string& /*value*/) {}

  protected:
    ~ConfigGWCB() = default;
};
