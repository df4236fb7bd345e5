// LookupServiceState: the state of a server's lookup service (one album at a time): the last lookup
// event (LookupEventNames) and the service state (LookupServiceStates), each -1 until reported or
// for a name outside its table, the lookup and online session ids, and the progress of the text,
// cover-art and all items. A plain value.
#pragma once

#include <iosfwd>
#include <string>

#include "ItemLookupStatus.h"

struct LookupServiceState {
    int lastevent = -1;  // a LookupEventNames value
    int state = -1;      // a LookupServiceStates value
    std::string lookup_session_id;
    std::string online_session_id;
    ItemLookupStatus textstatus;
    ItemLookupStatus coverartstatus;
    ItemLookupStatus totalstatus;

    // The last event ended the lookup session (Dropped, Aborted, Failed or Finished).
    bool sessionEnded() const;
    // LookupItemKinds bits: 1 when text items were looked up, 2 when cover art was.
    int itemKinds() const;
};

// "LookupServiceState[ lastevent <n> state <name> lookup_session_id <id> ...]".
std::ostream& operator<<(std::ostream& os, const LookupServiceState& s);
