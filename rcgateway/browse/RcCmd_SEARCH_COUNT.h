// SEARCH COUNT request: runs a search of the track database (source TRACKDB) or of a tagged result
// by category and keeps its result under a numbered tag; the reply gives the tag and the number of
// matching tracks. Completes into its SearchCountCB listener; holds an optional owner.
// Sent from any thread, completed on the receive thread.
#pragma once

#include <cstdint>
#include <string>

#include "GW_rctr.h"
#include "RcCmdTmpl.h"

class SearchCountCB;

class RcCmd_SEARCH_COUNT : public RcCmdTmpl {
  public:
    // listener may be null; *listener must outlive the command. A non-empty source replaces TAG.
    RcCmd_SEARCH_COUNT(SearchCountCB* listener, const std::string& source, int tag, const std::string& cat,
                       const std::string& like, const std::string& matching, bool matchCase, bool recycle,
                       bool save, GW_rctr* owner);

    int tag() const { return tag_; }
    uint32_t count() const { return count_; }

    void docallback_(GWCmdResult& r) override;

  protected:
    bool HandleAck_OK(Packet& ack, GWCmdResult& r) override;

  private:
    int tag_ = 0;
    uint32_t count_ = 0;
    SearchCountCB* listener_;
    GW_refct owner_;
};
