/*
 * Holds the behaviour shared by the id-keyed cursors. Synchronising re-finds the current id, a
 * number jump finds getIdBase() OR n, and play selects getCurrentId(). Deletes go through
 * deletes_: deleteItem starts one, APL_ack_delete finishes it and delete_result polls it. Only the
 * latest delete's completion reaches the cursor's listener.
 */
#include "BrowseCacheAPL.h"

#include <string>

#include "CmdGateway.h"
#include "CompCmd_SEARCH_CACHE_SYNCH.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "RcCmd_DELETE_ID.h"

int BrowseCacheAPL::deleteItem(uint32_t id) {
    // Returns -1 and sends nothing unless the cursor is idle and still has its gateway.
    if (status_ != BCI_Ready || !gw_) return -1;
    auto* cmd = new RcCmd_DELETE_ID(id, listTypeToString(getListType()), true, this);
    cmd->setCallback(MakeCallBack(this, &BrowseCacheAPL::APL_ack_delete));
    return sendDelete_(cmd);
}

int BrowseCacheAPL::sendDelete_(RcCmd* cmd) {
    const int id = nextId_();
    deletes_.start(id);  // before the send: a fast reply must find itself the pending one
    send_(cmd, id);
    return id;
}

int BrowseCacheAPL::delete_result(GWCmdResult& out) {
    const int havedeleteresult = deletes_.get(out);
    GWLogMsg(GWL_Debug, "BrowseCacheAPL::delete_result  havedeleteresult %i", havedeleteresult);
    return havedeleteresult;
}

void BrowseCacheAPL::APL_ack_delete(RcCmd_DELETE_ID* cmd, GWCmdResult& r) {
    deleteDone_(cmd->id(), r, "BrowseCacheAPL::APL_ack_delete");
}

void BrowseCacheAPL::deleteDone_(int tid, GWCmdResult& r, const char* who) {
    if (deletes_.finish(tid, r)) {  // an older delete overtaken by a newer one is only logged
        report_(tid, BCI_DELETE, BCI_OK, r, false);  // the cursor may be running another operation
    }
    // Read after finish so that the log shows the state this reply left.
    const BrowseDeleteResult::State state = deletes_.state();
    GWLogMsg(GWL_Debug, "%s tid %i pendingdeletetid %i havedeleteresult %i", who, tid, state.pendingdeletetid,
             state.havedeleteresult);
}

void BrowseCacheAPL::dosynch_(int tid) {
    const uint32_t id = current_.id;
    sendSynch_(tid, listTypeToString(getListType()), SCS_FINDID, id ? std::to_string(id) : std::string(),
               std::string());
}

void BrowseCacheAPL::jumpToNum(uint32_t n) {
    // OR, not add: for albums with base 0x6000000, n 5 asks for id 0x6000005.
    sendFindId_(queuedId_(-1), getIdBase() | n);
}

void BrowseCacheAPL::doplay_(PlayoutGateway* zone, int tid, bool play) {
    // Goes through the virtual getCurrentId, so a subclass decides which id is played.
    sendSelectId_(zone, tid, getCurrentId(), play);
}
