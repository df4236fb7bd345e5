// Failures of a request wait (message base 20); code 4 is the user's abort, which ends any wait of the
// connection layer (a request's, a connect's, a player-message exchange's).
#pragma once

#include "messages/CComponentException.h"

// The codes of a request wait's failures.
struct CTransactionCodes {
    static constexpr int kTimedOut = 1;    // no answer in time
    static constexpr int kNotCreated = 2;  // the wait's event was never made
    static constexpr int kFailed = 3;      // the answer failed, or the connection was lost
    static constexpr int kAborted = 4;     // the user's abort
};

using CTransactionException =
    CComponentException<struct CTransactionExceptionTag, SystemText::Never, CTransactionCodes::kAborted>;
