/*
 * Reads a range of one server list in two steps. start sends a search-cache synchronisation. Its
 * completion either reports at once or sends a single SEARCH CACHE LIST request for the wanted
 * range, which fills the shared sink. That listing's completion then reports through cb_. sinkRef_
 * keeps the sink alive, so entries() stays readable during the completion.
 */
#include "CompCmd_DO_CACHE_LIST.h"

#include <algorithm>

#include "CmdGateway.h"
#include "CompCmd_SEARCH_CACHE_SYNCH.h"
#include "GatewayBase.h"
#include "GetCacheGenericList.h"
#include "RcCmd_SEARCH_CACHE_LIST.h"
#include "RcVersion.h"

CompCmd_DO_CACHE_LIST::CompCmd_DO_CACHE_LIST(int listType, GatewayBase* gw, const std::string& name,
                                             bool exact, uint32_t from, uint32_t count)
    : listType_(listType),
      fixed_(listsFixed_(listType, gw)),
      recordKind_(fixed_ ? LT_MEDIA : listType),
      sink_(new GetCacheGenericList(recordKind_)),
      sinkRef_(sink_),
      gw_(gw),
      name_(name),
      exact_(exact),
      from_(from),
      requested_(count) {}

CompCmd_DO_CACHE_LIST::~CompCmd_DO_CACHE_LIST() {
    delete cb_;
}

// Only an artist's or genre's albums can be fixed. When they are, the entries are parsed as
// LT_MEDIA records and the listing request carries FIXED.
bool CompCmd_DO_CACHE_LIST::listsFixed_(int listType, GatewayBase* gw) {
    // Newer servers list an artist's or genre's albums as plain album entries.
    if (listType != LT_ARTISTMEDIA && listType != LT_GENREMEDIA) return false;
    return gw->serverVersion() > RcVersion(1, 3);
}

void CompCmd_DO_CACHE_LIST::setCallback(Callback* cb) {
    delete cb_;
    cb_ = cb;
}

std::vector<BrowseItem>& CompCmd_DO_CACHE_LIST::entries() {
    return sink_->entries();
}

bool CompCmd_DO_CACHE_LIST::start() {
    auto* synch =
        new CompCmd_SEARCH_CACHE_SYNCH(gw_, this, listTypeToString(listType_),
                                       exact_ ? SCS_MATCHEXACT : SCS_FINDSTART, name_, std::string());
    synch->setCallback(MakeCallBack(this, &CompCmd_DO_CACHE_LIST::ack_SEARCH_CACHE_SYNCH));
    return synch->start();
}

void CompCmd_DO_CACHE_LIST::ack_SEARCH_CACHE_SYNCH(CompCmd_SEARCH_CACHE_SYNCH* cmd, GWCmdResult& r) {
    uint32_t first = 0;
    if (r.code == 0) {
        marker_ = cmd->marker();
        count_ = name_.empty() ? cmd->count() : cmd->indexCount();
        first = name_.empty() ? cmd->base() : static_cast<uint32_t>(cmd->index());
    }
    // A failed synchronisation, a request for 0 entries or a from_ past count_ completes at once
    // with r and no entries; the callback still runs.
    if (requested_ == 0 || r.code != 0 || from_ > count_) return complete_(r);
    // With a name, count_ is the match count and first the position of the first match; without
    // one, count_ covers the whole list and first is its base. The 1-based from_ maps to server
    // position from_ + first - 1, e.g. first 1 and from_ 3 give 3. The count is cut to what
    // remains: count_ 10, from_ 3 and 20 requested ask for 8.
    auto* list = new RcCmd_SEARCH_CACHE_LIST(gw_, this, sink_, marker_, fixed_, from_ + first - 1,
                                             std::min(requested_, count_ - from_ + 1), 0);
    list->setCallback(MakeCallBack(this, &CompCmd_DO_CACHE_LIST::ack_SEARCH_CACHE_LIST));
    // The page carries the composite's id, as do its follow-up pages.
    list->setId(cmdId_);
    gw_->getCmdGateway()->SendPkt(list);
}

void CompCmd_DO_CACHE_LIST::ack_SEARCH_CACHE_LIST(RcCmd_SEARCH_CACHE_LIST*, GWCmdResult& r) {
    complete_(r);
}

void CompCmd_DO_CACHE_LIST::complete_(GWCmdResult& r) {
    if (cb_) (*cb_)(this, r);
}
