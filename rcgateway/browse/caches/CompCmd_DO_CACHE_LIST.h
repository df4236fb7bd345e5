// Reads a range of one of the server's lists (albums, playlists, presets, artists,
// genres, an artist's or genre's albums): synchronises with the server's search
// cache, then lists the range page by page into a list sink, and reports once,
// through its callback, with its command id, the synchronised count and the entries.
// Reference counted: its commands hold it. Started on the caller's thread,
// continued and completed on the receive thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BrowseItem.h"
#include "CallBackAdaptorArg2.h"
#include "GWCmdResult.h"
#include "GW_rctr.h"

class GatewayBase;
class GetCacheGenericList;
class CompCmd_SEARCH_CACHE_SYNCH;
class RcCmd_SEARCH_CACHE_LIST;

class CompCmd_DO_CACHE_LIST : public virtual GW_rctr {
  public:
    typedef CallBackAdaptorArg2<CompCmd_DO_CACHE_LIST*, GWCmdResult&> Callback;

    // name restricts the list to entries matching it (exactly when exact); from is the
    // 1-based first entry wanted and count the number wanted.
    // REQUIRES: *gw outlives the composite.
    CompCmd_DO_CACHE_LIST(int listType, GatewayBase* gw, const std::string& name, bool exact, uint32_t from,
                          uint32_t count);
    ~CompCmd_DO_CACHE_LIST() override;

    // Take ownership of cb; set, with the id, before start.
    void setCallback(Callback* cb);
    void setId(uint32_t id) { cmdId_ = id; }
    // Starts the synchronisation; what its start returned. The composite must not be
    // touched after this call by anyone who holds no reference on it.
    bool start();

    uint32_t id() const { return cmdId_; }
    int listType() const { return listType_; }
    bool fixed() const { return fixed_; }
    int recordKind() const { return recordKind_; }
    // The number of entries the synchronisation reported (the list, or the matches).
    uint32_t count() const { return count_; }
    // The entries read; valid during the completion only.
    std::vector<BrowseItem>& entries();

    void ack_SEARCH_CACHE_SYNCH(CompCmd_SEARCH_CACHE_SYNCH* cmd, GWCmdResult& r);
    void ack_SEARCH_CACHE_LIST(RcCmd_SEARCH_CACHE_LIST* cmd, GWCmdResult& r);

  private:
    void complete_(GWCmdResult& r);

    static bool listsFixed_(int listType, GatewayBase* gw);

    Callback* cb_ = nullptr;
    uint32_t count_ = 0;
    int listType_;
    bool fixed_;
    int recordKind_;
    GetCacheGenericList* sink_;
    GW_refct sinkRef_;
    GatewayBase* gw_;
    std::string name_;
    bool exact_;
    std::string marker_;
    uint32_t from_;
    uint32_t requested_;
    uint32_t cmdId_ = 0;
};
