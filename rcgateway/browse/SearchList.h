// SearchList: reads a tagged search result (the tag a SEARCH COUNT reported) page by page as rows
// of columns, one column per category, handing each row to its SearchListCB listener. A request
// asks for rows from..to; each page's reply asks for the rows after the last one received up to the
// last wanted, and the listing ends on the server's EOF, on the last row wanted or on an empty
// page. Reference counted: each page request holds a reference, so the list lives while one is
// pending; it holds an optional owner.
// Threads: request runs on the caller's thread; the pages and the listener on the receive thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GW_rctr.h"

class GatewayBase;
class RcCmd_SEARCH_LIST;
class SearchListCB;

class SearchList : public GW_rctr {
  public:
    // *gateway and *listener must outlive the list's requests; owner may be null.
    SearchList(GatewayBase* gateway, SearchListCB* listener, const std::vector<std::string>& categories,
               bool unique, bool ordered, GW_rctr* owner);

    // The tagged result to read (a SEARCH COUNT's tag); 0 means none.
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    // Asks for rows from..to (1-based). False, and nothing sent, when there is no tag or to < from.
    bool request(uint32_t from, uint32_t to);
    // A page arrived (from RcCmd_SEARCH_LIST).
    void ack_SEARCH_LIST(RcCmd_SEARCH_LIST* cmd);

    uint32_t lastWanted() const { return lastWanted_; }
    uint32_t lastReceived() const { return lastReceived_; }
    bool done() const { return done_; }
    const std::vector<std::string>& categories() const { return categories_; }

  private:
    void finish_();

    GatewayBase* gateway_;
    SearchListCB* listener_;
    std::vector<std::string> categories_;  // one per column
    bool unique_;
    bool ordered_;
    uint32_t lastWanted_ = 0;
    int tag_ = 0;
    uint32_t lastReceived_ = 0;
    uint32_t requestedFrom_ = 0;  // the first row of the last request
    bool done_ = false;
    GW_refct owner_;
};
