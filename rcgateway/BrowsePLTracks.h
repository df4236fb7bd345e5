// BrowsePLTracks: the editable copy of one playlist's track list, which writes itself back with
// SEARCH COMMIT of its track ids (RcCmd_SEARCH_COMMIT_ID). Only the write-back's completion, which
// the commit chain calls, is declared here; the list itself (loading, its cursor, editing and the
// write-back) comes with the browse caches, and until then the completion stays abstract.
// Threads: the completion runs on the connection's receive thread.
#pragma once

#include "GWCmdResult.h"
#include "GW_rctr.h"

class RcCmd_SEARCH_COMMIT_ID;

class BrowsePLTracks : public virtual GW_rctr {
  public:
    // The write-back ended: after the last chunk's reply, or at the first failed chunk.
    virtual void ack_SEARCH_COMMIT_ID(RcCmd_SEARCH_COMMIT_ID* cmd, GWCmdResult r) = 0;
};
