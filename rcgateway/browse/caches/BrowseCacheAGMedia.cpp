/*
 * Runs the album cursor narrowed to one artist or genre. Synchronising re-finds the current
 * album's id within name_. Name jumps are sent with name_ as their scope, and number jumps fail at
 * once. Play selects the current album's id.
 */
#include "BrowseCacheAGMedia.h"

#include "CompCmd_SEARCH_CACHE_SYNCH.h"
#include "GatewayBase.h"
#include "RcCmd_SEARCH_CACHE_FIND_ST.h"
#include "RcVersion.h"

BrowseCacheAGMedia::BrowseCacheAGMedia(GatewayBase* gw, const std::string& name)
    : BrowseCacheImpl(gw, gw->serverVersion() > RcVersion(1, 3)), name_(name) {}

void BrowseCacheAGMedia::dosynch_(int tid) {
    const uint32_t id = current_.id;
    // A current id of 0 is sent as an empty value rather than as "0".
    sendSynch_(tid, listTypeToString(getListType()), SCS_FINDID, id ? std::to_string(id) : std::string(),
               name_);
}

void BrowseCacheAGMedia::jumpToName(const std::string& name, int match) {
    RcCmd_SEARCH_CACHE_FIND_ST* find = findST_(name, match, name_);
    // The reply goes to the handler shared by BrowseCacheImpl, hence the cast to pick the base's
    // member.
    find->setCallback(
        MakeCallBack(static_cast<BrowseCacheImpl*>(this), &BrowseCacheImpl::ack_SEARCH_CACHE_FIND_ST));
    send_(find, queuedId_(-1));
}

void BrowseCacheAGMedia::jumpToNum(uint32_t) {
    // Nothing to jump to by number: the cursor stays usable and the jump completes as a failure.
    status_ = BCI_Ready;
    GWCmdResult none(0, 0, "");
    completeQueued_(queuedId_(-1), BCI_Error, none);
}

void BrowseCacheAGMedia::doplay_(PlayoutGateway* zone, int tid, bool play) {
    sendSelectId_(zone, tid, current_.id, play);
}
