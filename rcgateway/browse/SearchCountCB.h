// SearchCountCB: the listener of a SEARCH COUNT request (RcCmd_SEARCH_COUNT).
// Called on the connection's receive thread.
#pragma once

#include "GWCmdResult.h"

class RcCmd_SEARCH_COUNT;

class SearchCountCB {
  public:
    // The count's result; the command's tag and count are valid during the call.
    virtual void ack_SEARCH_COUNT(RcCmd_SEARCH_COUNT* cmd, GWCmdResult& r) = 0;

  protected:
    ~SearchCountCB() = default;
};
