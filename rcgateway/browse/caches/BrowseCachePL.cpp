/*
 * Extends the playlist cursor's synchronisation: when tmpplhack is set, a successful
 * synchronisation is followed by a find for the first name starting with four 0xFF bytes, whose
 * position ends the range. Every path ends in reload_after_SYNCH under the synchronisation's tid.
 */
#include "BrowseCachePL.h"

#include <string>

#include "CompCmd_SEARCH_CACHE_SYNCH.h"
#include "GWLog.h"
#include "RcCmd_SEARCH_CACHE_FIND_ST.h"

void BrowseCachePL::ack_SEARCH_CACHE_SYNCH(CompCmd_SEARCH_CACHE_SYNCH* cmd, GWCmdResult& r) {
    GWLogMsg(GWL_Debug, "BrowseCachePL::ack_SEARCH_CACHE_SYNCH");
    const int tid = static_cast<int>(cmd->userValue());
    if (r.code != GWCmdResult::OK) return reload_after_SYNCH(r, tid);
    takeSynch_(*cmd);
    if (!tmpplhack) return reload_after_SYNCH(r, tid);
    // Where do the temporary playlists start? The range ends before the first of them.
    RcCmd_SEARCH_CACHE_FIND_ST* find = findST_(std::string(4, '\xFF'), BCI_MATCHEXACT, std::string());
    find->setCallback(MakeCallBack(this, &BrowseCachePL::ack_SEARCH_CACHE_FIND_ST_tmpplhack));
    send_(find, tid);
}

void BrowseCachePL::ack_SEARCH_CACHE_FIND_ST_tmpplhack(RcCmd_SEARCH_CACHE_FIND_ST* cmd, GWCmdResult& r) {
    // A failed find or position 0 keeps the synchronised count; the find's result still goes to
    // reload_after_SYNCH.
    if (r.code == GWCmdResult::OK && cmd->position() > 0) {
        // Example: base_ 0 and the find at 40 give a count of 40.
        count_ = offsetOf_(cmd->position());
        if (count_ < 0)
            GWLogMsg(GWL_Warn, "BrowseCachePL::ack_SEARCH_CACHE_FIND_ST_tmpplhack count_ %i", count_);
    }
    reload_after_SYNCH(r, cmd->id());
}
