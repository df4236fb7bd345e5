// The configuration commands (command word CONFIG, addressed to the destination's name) and the two
// composites that collect a paged list. A page command holds a counted reference on its composite,
// so a composite lives until its last page command is released.
// Replies are parsed and follow-up pages sent on the connection's receive thread.
#pragma once

#include <string>
#include <vector>

#include "CfgType.h"
#include "ConfigGWCB.h"
#include "GW_rctr.h"
#include "RcCmdTmpl.h"

class ConfigGateway;
class GatewayBase;
class CompCmd_CFG_LIST_HEADING;
class CompCmd_CFG_READ_LIST;

// CONFIG <CATEGORIES>: the category names.
class RcCmd_CFG_CATS : public RcCmdTmpl {
  public:
    // *owner must outlive the command.
    RcCmd_CFG_CATS(ConfigGateway* owner, const std::string& dest);
    void docallback_(GWCmdResult& result) override;
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    std::vector<std::string> categories;

  private:
    ConfigGateway* owner_;
};

// CONFIG <LIST>name[<FROM>n][<FOR>n]: one page of a list's headings.
class RcCmd_CFG_LIST_HEADING : public RcCmdTmpl {
  public:
    RcCmd_CFG_LIST_HEADING(CompCmd_CFG_LIST_HEADING* comp, const std::string& dest,
                           const std::string& listName, int from, int count);
    void docallback_(GWCmdResult& result) override;
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    std::string listName;  // as returned
    int from = 0;
    int count = 0;  // the page's FOR: rows the server sent
    bool eof = false;

  private:
    CompCmd_CFG_LIST_HEADING* comp_;
    GW_refct compRef_;
};

// CONFIG <READ>category<LIST>name[<FROM>n][<FOR>n]: one page of a list's values.
class RcCmd_CFG_READ_LIST : public RcCmdTmpl {
  public:
    RcCmd_CFG_READ_LIST(CompCmd_CFG_READ_LIST* comp, const std::string& dest, const std::string& category,
                        const std::string& listName, int from, int count);
    void docallback_(GWCmdResult& result) override;
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    std::string category;  // as returned
    std::string listName;  // as returned
    int from = 0;
    int count = 0;
    bool eof = false;

  private:
    CompCmd_CFG_READ_LIST* comp_;
    GW_refct compRef_;
};

// CONFIG <READ>category<ITEM>item: one item's value. A reply without HAS fails the request with an
// ERROR result (RCERR_UNREADABLE_REPLY).
class RcCmd_CFG_READ_ITEM : public RcCmdTmplCB<RcCmd_CFG_READ_ITEM> {
  public:
    // owner: an optional composite held for the command's lifetime (may be null).
    RcCmd_CFG_READ_ITEM(GW_rctr* owner, const std::string& dest, const std::string& category,
                        const std::string& item);
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    std::string category;  // as returned
    std::string item;      // as returned
    std::string value;

  private:
    GW_refct ownerRef_;
};

// CONFIG <SET>category<ITEM>item<HAS>value.
class RcCmd_CFG_SET_ITEM : public RcCmdTmpl {
  public:
    RcCmd_CFG_SET_ITEM(ConfigGateway* owner, const std::string& dest, const std::string& category,
                       const std::string& item, const std::string& value);
    void docallback_(GWCmdResult& result) override;
    bool HandleAck_OK(Packet& ack, GWCmdResult& result) override;

    std::string reqCategory;  // as requested
    std::string reqItem;
    bool reboot = false;
    std::string category;  // as returned
    std::string item;

  private:
    ConfigGateway* owner_;
};

// Collects the headings of a list page by page and reports once.
class CompCmd_CFG_LIST_HEADING : public GW_rctr {
  public:
    // *gateway must outlive the composite.
    CompCmd_CFG_LIST_HEADING(GatewayBase* gateway, const std::string& dest, const std::string& listName);
    // Sends the page starting at position from (1-based) as a new command.
    void send_page(int from);
    // A page has completed.
    void ack_CFG_LIST_HEADING(RcCmd_CFG_LIST_HEADING* page, GWCmdResult& result);

    std::vector<CfgHeading> items;  // rows so far, in order
    std::string listName;           // as returned by the last page
    std::string dest;
    std::string reqListName;
    int offset = 0;  // rows received so far
    int cmdId = -1;

  private:
    GatewayBase* gateway_;
};

// Collects the values of a list page by page and reports once.
class CompCmd_CFG_READ_LIST : public GW_rctr {
  public:
    CompCmd_CFG_READ_LIST(GatewayBase* gateway, const std::string& dest, const std::string& category,
                          const std::string& listName);
    void send_page(int from);
    void ack_CFG_READ_LIST(RcCmd_CFG_READ_LIST* page, GWCmdResult& result);

    std::vector<std::string> values;
    std::string category;  // as returned by the last page
    std::string listName;
    std::string dest;
    std::string reqCategory;
    std::string reqListName;
    int offset = 0;
    int cmdId = -1;

  private:
    GatewayBase* gateway_;
};
