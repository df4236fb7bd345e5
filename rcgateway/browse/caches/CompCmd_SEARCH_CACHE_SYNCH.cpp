/*
 * Runs a search-cache synchronisation as a chain of completions. OPEN yields the marker and size.
 * An optional name search narrows the range to base_ and count_. The find step sets index_, and
 * also indexCount_ when it searches by text. Each path ends in exactly one complete_. findSent_
 * tells ack_FIND_ST whether its reply answers the name search or the find step.
 */
#include "CompCmd_SEARCH_CACHE_SYNCH.h"

#include "CmdGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "RcCmd_SEARCH_CACHE_FIND_ID.h"
#include "RcCmd_SEARCH_CACHE_FIND_ST.h"
#include "RcCmd_SEARCH_CACHE_OPEN.h"
#include "RcLocalError.h"
#include "RcText.h"

CompCmd_SEARCH_CACHE_SYNCH::CompCmd_SEARCH_CACHE_SYNCH(GatewayBase* gw, GW_rctr* owner,
                                                       const std::string& listName, int mode,
                                                       const std::string& text, const std::string& name)
    : gw_(gw), mode_(mode), listName_(listName), text_(text), name_(name), owner_(owner) {}

CompCmd_SEARCH_CACHE_SYNCH::~CompCmd_SEARCH_CACHE_SYNCH() {
    delete cb_;
}

void CompCmd_SEARCH_CACHE_SYNCH::setCallback(Callback* cb) {
    delete cb_;
    cb_ = cb;
}

bool CompCmd_SEARCH_CACHE_SYNCH::start() {
    auto* open = new RcCmd_SEARCH_CACHE_OPEN(listName_, this);
    open->setCallback(MakeCallBack(this, &CompCmd_SEARCH_CACHE_SYNCH::ack_OPEN));
    return gw_->getCmdGateway()->SendPkt(open);
}

void CompCmd_SEARCH_CACHE_SYNCH::ack_OPEN(RcCmd_SEARCH_CACHE_OPEN* cmd, GWCmdResult& r) {
    // A failed OPEN completes with its own result and leaves marker_ empty.
    if (r.code != 0) return complete_(r);
    marker_ = cmd->marker();
    // With a name, base_ and count_ come from the name search's reply instead of from OPEN.
    if (!name_.empty()) return sendFindST_(std::string(), name_);
    base_ = 1;
    count_ = static_cast<uint32_t>(cmd->count());
    // Without a name the range is the whole cache from position 1. Without text there is nothing
    // to find, so the composite completes with OPEN's result.
    if (text_.empty()) return complete_(r);
    findStep_();
}

void CompCmd_SEARCH_CACHE_SYNCH::ack_FIND_ID(RcCmd_SEARCH_CACHE_FIND_ID* cmd, GWCmdResult& r) {
    // On failure index_ stays -1; the composite completes with r either way.
    if (r.code == 0) index_ = cmd->position();
    complete_(r);
}

void CompCmd_SEARCH_CACHE_SYNCH::ack_FIND_ST(RcCmd_SEARCH_CACHE_FIND_ST* cmd, GWCmdResult& r) {
    if (r.code != 0) return complete_(r);
    // findSent_ is set only by findStep_, so a reply that arrives before it answers the name
    // search.
    if (findSent_) {
        index_ = cmd->position();
        indexCount_ = cmd->matchCount();
        return complete_(r);
    }
    // The name search fixed the range; the text search positions inside it.
    base_ = static_cast<uint32_t>(cmd->position());
    count_ = cmd->matchCount();
    if (text_.empty()) return complete_(r);
    findStep_();
}

void CompCmd_SEARCH_CACHE_SYNCH::findStep_() {
    // It is set before sending, so the reply is read as the find step's. In FINDSTART the request
    // repeats the name, so the start text is searched within that range.
    findSent_ = true;
    if (mode_ == SCS_FINDID) {
        auto* find = new RcCmd_SEARCH_CACHE_FIND_ID(marker_, rcAtoU32(text_), this);
        find->setCallback(MakeCallBack(this, &CompCmd_SEARCH_CACHE_SYNCH::ack_FIND_ID));
        gw_->getCmdGateway()->SendPkt(find);
    } else if (mode_ == SCS_FINDSTART) {
        sendFindST_(text_, name_);
    } else if (mode_ == SCS_MATCHEXACT && name_.empty()) {
        // The exact text goes out as NAME, which is why this mode requires that no name narrowed
        // the range.
        sendFindST_(std::string(), text_);
    } else {
        // Nothing can be sent: report that instead of never completing.
        if (mode_ == SCS_MATCHEXACT)
            GWLogMsg(GWL_Warn,
                     "CompCmd_SEARCH_CACHE_SYNCH - impossible search SCS_MATCHEXACT with !name.empty()");
        GWCmdResult failed =
            nothingSentResult("CompCmd_SEARCH_CACHE_SYNCH - search mode " + std::to_string(mode_));
        complete_(failed);
    }
}

void CompCmd_SEARCH_CACHE_SYNCH::sendFindST_(const std::string& start, const std::string& name) {
    // direction 0 adds neither NEXT nor PREV, and true asks the server for the match count (FOR).
    auto* find = new RcCmd_SEARCH_CACHE_FIND_ST(this, marker_, start, 0, name, true);
    find->setCallback(MakeCallBack(this, &CompCmd_SEARCH_CACHE_SYNCH::ack_FIND_ST));
    gw_->getCmdGateway()->SendPkt(find);
}

void CompCmd_SEARCH_CACHE_SYNCH::complete_(GWCmdResult& r) {
    // Without a callback the result is dropped.
    if (cb_) (*cb_)(this, r);
}
