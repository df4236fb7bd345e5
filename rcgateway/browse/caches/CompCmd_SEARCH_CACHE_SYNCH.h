// Opens a server search cache and, when asked, positions on an id, a start text or
// an exact name: OPEN, then FIND NAME (when a name restricts the range), then the
// find step. Each request is sent from the completion of the one before; the
// composite reports once, through its callback. Reference counted: each of its
// commands holds it. Started on the caller's thread, continued on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "CallBackAdaptorArg2.h"
#include "GWCmdResult.h"
#include "GW_rctr.h"

class GatewayBase;
class RcCmd_SEARCH_CACHE_OPEN;
class RcCmd_SEARCH_CACHE_FIND_ID;
class RcCmd_SEARCH_CACHE_FIND_ST;

// Find-step modes.
enum SearchCacheSynchMode : int {
    SCS_FINDID = 1,      // by id: the id in text (rcAtoU32)
    SCS_FINDSTART = 2,   // by start text, within name when given
    SCS_MATCHEXACT = 3,  // by exact name text; name must be empty
};

class CompCmd_SEARCH_CACHE_SYNCH : public virtual GW_rctr {
  public:
    typedef CallBackAdaptorArg2<CompCmd_SEARCH_CACHE_SYNCH*, GWCmdResult&> Callback;

    // REQUIRES: *gw outlives the composite. owner may be null.
    CompCmd_SEARCH_CACHE_SYNCH(GatewayBase* gw, GW_rctr* owner, const std::string& listName, int mode,
                               const std::string& text, const std::string& name);
    ~CompCmd_SEARCH_CACHE_SYNCH() override;

    // Takes ownership of cb. Set before start.
    void setCallback(Callback* cb);
    // Sends the open request; the result of CmdGateway::SendPkt. The composite must not
    // be touched after this call by anyone who holds no reference on it.
    bool start();

    const std::string& marker() const { return marker_; }
    uint32_t base() const { return base_; }
    uint32_t count() const { return count_; }
    int index() const { return index_; }
    uint32_t indexCount() const { return indexCount_; }
    uint32_t userValue() const { return userValue_; }
    void setUserValue(uint32_t v) { userValue_ = v; }

    // Completions of the composite's commands.
    void ack_OPEN(RcCmd_SEARCH_CACHE_OPEN* cmd, GWCmdResult& r);
    void ack_FIND_ID(RcCmd_SEARCH_CACHE_FIND_ID* cmd, GWCmdResult& r);
    void ack_FIND_ST(RcCmd_SEARCH_CACHE_FIND_ST* cmd, GWCmdResult& r);

  private:
    void findStep_();
    void sendFindST_(const std::string& start, const std::string& name);
    void complete_(GWCmdResult& r);

    Callback* cb_ = nullptr;
    std::string marker_;
    uint32_t base_ = 0;
    uint32_t count_ = 0;
    int index_ = -1;
    uint32_t indexCount_ = 0;
    bool findSent_ = false;
    GatewayBase* gw_;
    int mode_;
    std::string listName_;
    std::string text_;
    std::string name_;
    uint32_t userValue_ = 0;
    GW_refct owner_;
};
