// Failures of the remote-control socket (message base 10); the socket error text is appended when asked.
#pragma once

#include "messages/CComponentException.h"

// The codes of the remote-control socket's failures.
struct CGatewaySocketCodes {
    static constexpr int kConnectFailed = 1;  // the connection could not be made
    static constexpr int kAlreadyOpen = 2;    // the socket is open already
};

using CGatewaySocketException = CComponentException<struct CGatewaySocketExceptionTag, SystemText::OnRequest>;
