// Failures of a server connection (message base 124).
#pragma once

#include "messages/CComponentException.h"

// The codes of a server connection's failures.
struct CGatewayConnectionCodes {
    static constexpr int kConnectFailed = 1;   // to the remote-control port
    static constexpr int kTransferFailed = 2;  // to the transfer connection
    static constexpr int kInitialiseFailed = 3;
    static constexpr int kStandbyFailed = 4;  // setting the power mode
    static constexpr int kTimedOut = 5;
    static constexpr int kVersionUnsupported = 6;  // the server's software is too old
};

using CGatewayConnectionException = CComponentException<struct CGatewayConnectionExceptionTag>;
