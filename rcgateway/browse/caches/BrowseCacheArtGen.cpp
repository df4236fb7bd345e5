/*
 * Drives the artist or genre cursor. Synchronising re-matches the current name exactly. A number
 * jump moves to a position and fetches that entry. Play runs a BrowseMatchPlay for the current
 * name, and its completion either selects the resulting list or reports the failure.
 */
#include "BrowseCacheArtGen.h"

#include <cstdint>
#include <string>

#include "BrowseMatchPlay.h"
#include "CompCmd_SEARCH_CACHE_SYNCH.h"

void BrowseCacheArtGen::dosynch_(int tid) {
    sendSynch_(tid, listTypeToString(type_), SCS_MATCHEXACT, current_.name, std::string());
}

void BrowseCacheArtGen::jumpToNum(uint32_t n) {
    // n is a position; compared unsigned, so no n reads as a negative position.
    if (static_cast<int64_t>(n) < count_) {
        status_ = BCI_Pending;
        indx_ = static_cast<int>(n);
        return getcurrentrec_(queuedId_(-1));
    }
    status_ = BCI_Ready;
    GWCmdResult none(0, 0, "");
    completeQueued_(queuedId_(-1), BCI_Error, none);
}

void BrowseCacheArtGen::doplay_(PlayoutGateway* zone, int tid, bool play) {
    auto* bmp = new BrowseMatchPlay(gw_, zone, current_.name, listTypeToString(type_), std::string(), this);
    // The play flag and command id travel in the match-play itself, so ack_BrowseMatchPlay can
    // recover them along with the zone.
    bmp->setFlag(play ? 1 : 0);
    bmp->setValue(static_cast<uint32_t>(tid));
    bmp->setCallback(MakeCallBack(this, &BrowseCacheArtGen::ack_BrowseMatchPlay));
    bmp->count();  // from here on the match-play belongs to its commands
}

void BrowseCacheArtGen::ack_BrowseMatchPlay(BrowseMatchPlay* bmp, GWCmdResult& r) {
    const int tid = static_cast<int>(bmp->value());
    // On success the list the match-play produced is selected; any failure is reported under the
    // original command id.
    if (r.code == GWCmdResult::OK)
        sendSelectId_(bmp->zone(), tid, bmp->listId(), bmp->flag() != 0);
    else
        playResult_(tid, BCI_Error, r);
}
