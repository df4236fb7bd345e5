// LookupQueueState: the state of a server's lookup queue (the lookup of its whole track database):
// an LQState and the number of albums waiting for a text and for a cover-art lookup. A plain value.
#pragma once

#include <iosfwd>

#include "RcEnums.h"

struct LookupQueueState {
    int state = LQ_done;    // an LQState
    int num_text = -1;      // albums waiting for a text lookup
    int num_coverart = -1;  // albums waiting for a cover-art lookup
};

// "LookupQueueState state <name> num_text <n> num_coverart <n>".
std::ostream& operator<<(std::ostream& os, const LookupQueueState& s);
