// Failures of the remote-control socket (message base 10); the socket error text is appended when asked.
#pragma once

#include "messages/CComponentException.h"

using CGatewaySocketException = CComponentException<struct CGatewaySocketExceptionTag, SystemText::OnRequest>;
