// Failures of a server connection (message base 124).
#pragma once

#include "messages/CComponentException.h"

using CGatewayConnectionException = CComponentException<struct CGatewayConnectionExceptionTag>;
