/*
 * Pages through a tagged search result. request sends one SEARCH_LIST command for a row range.
 * Each reply hands the correctly sized rows to the listener and then either asks for the following
 * rows or ends the listing. lastWanted_ and requestedFrom_ carry the range from a request to its
 * reply, and done_ with listDone marks the end.
 */
#include "SearchList.h"

#include <algorithm>
#include <cstdint>

#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "RcCmd_SEARCH_LIST.h"
#include "SearchListCB.h"

SearchList::SearchList(GatewayBase* gateway, SearchListCB* listener,
                       const std::vector<std::string>& categories, bool unique, bool ordered, GW_rctr* owner)
    : gateway_(gateway),
      listener_(listener),
      categories_(categories),
      unique_(unique),
      ordered_(ordered),
      owner_(owner) {}

bool SearchList::request(uint32_t from, uint32_t to) {
    // A zero tag means there is no counted result to read, and a reversed range sends nothing.
    if (tag_ == 0 || to < from) return false;
    lastWanted_ = to;
    requestedFrom_ = from;
    done_ = false;
    auto* cmd = new RcCmd_SEARCH_LIST(this, tag_, categories_, from, to, unique_, ordered_, this);
    gateway_->getCmdGateway()->SendPkt(cmd);
    return true;
}

void SearchList::ack_SEARCH_LIST(RcCmd_SEARCH_LIST* cmd) {
    // A reply whose tag no longer matches is logged and dropped; the listing is neither continued
    // nor finished.
    if (cmd->tag() != tag_) {
        GWLogMsg(GWL_Warn, "SearchList::ack_SEARCH_LIST: bad tag");
        return;
    }
    for (const std::vector<std::string>& row : cmd->rows()) {
        if (row.size() == categories_.size())
            listener_->listRow(row);
        else
            GWLogMsg(GWL_Warn, "badly-sized row in  Search::ack_SEARCH_LIST");
    }
    // Summed in 64 bits so from plus count cannot wrap: from 11 with count 10 gives 21, so
    // lastReceived_ becomes 20; a sum of 0 leaves 0.
    const uint64_t last = static_cast<uint64_t>(cmd->from()) + cmd->count();  // one past the page
    lastReceived_ = last == 0 ? 0 : static_cast<uint32_t>(std::min<uint64_t>(last - 1, UINT32_MAX));
    // Stop on EOF, on an empty page, on the last row wanted, and on a page that would not move on.
    if (cmd->eof() || cmd->count() == 0 || lastReceived_ >= lastWanted_ || lastReceived_ < requestedFrom_)
        return finish_();
    // Continues from the row after the last one received; the requestedFrom_ check above stops a
    // page that would ask for the same rows again.
    request(lastReceived_ + 1, lastWanted_);
}

void SearchList::finish_() {
    done_ = true;
    listener_->listDone(this);
}
